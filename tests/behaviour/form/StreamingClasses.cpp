// The class infos and property tables of the streaming tests' small classes.
#include "StreamingClasses.h"

#include <faxbridge/OvWinFax.h>

namespace streaming_test {

// Ties the small test classes to the vcl property system and turns component trees into text. Each
// property table binds published names to getters and setters, and each class info joins a table
// to its parent class; the infos of the form, the control and the label also carry a creator.
// RegisterStreamingClasses hands those three to vcl. The form's handlers append to its calls list,
// while Snapshot reads values back through the same property tables.
constinit const vcl::TMethodSignature kResizeEventSignature{"TResizeEvent"};
constinit const vcl::TMethodSignature kKeyEventSignature{"TKeyEvent"};

namespace {
using vcl::ClassProperty;
using vcl::EventProperty;
using vcl::IntegerProperty;
using vcl::PublishedMethod;
using vcl::SetProperty;
using vcl::StringProperty;

// The names stand in the order of TFontStyle's enumerators, so an index here equals an
// enumerator's value: fsUnderline is 2 in both.
constexpr const char* kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* kAnchorKindNames[] = {"akLeft", "akTop", "akRight", "akBottom"};

constexpr vcl::TPropInfo kFormProperties[] = {
    EventProperty<&TTestForm::OnShow, &TTestForm::SetOnShow>("OnShow"),
};
constexpr vcl::TMethodInfo kFormMethods[] = {
    PublishedMethod<&TTestForm::FormShow>("FormShow"),
    PublishedMethod<&TTestForm::btnDeleteClick>("btnDeleteClick"),
    PublishedMethod<&TTestForm::Resized>("Resized"),
    PublishedMethod<&TTestForm::KeyDown>("KeyDown"),
};
// Left's declared default must equal the 0 that left_ starts with, or a writer that leaves out
// default values would lose them on reading.
constexpr vcl::TPropInfo kControlProperties[] = {
    StringProperty<&TTestControl::Caption, &TTestControl::SetCaption>("Caption"),
    vcl::WithDefault(IntegerProperty<&TTestControl::Left, &TTestControl::SetLeft>("Left"), 0),
    EventProperty<&TTestControl::OnClick, &TTestControl::SetOnClick>("OnClick"),
};
constexpr vcl::TPropInfo kFontProperties[] = {
    StringProperty<&TTestFont::Name, &TTestFont::SetName>("Name"),
    SetProperty<&TTestFont::Style, &TTestFont::SetStyle>("Style", kFontStylesType),
};
// The default is the constant that also initialises anchors_, so the two cannot drift apart. Font
// has a getter only: its object is changed in place and never replaced.
constexpr vcl::TPropInfo kLabelProperties[] = {
    vcl::WithDefault(
        SetProperty<&TTestLabel::Anchors, &TTestLabel::SetAnchors>("Anchors", kAnchorsType),
        TTestLabel::kDefaultAnchors),
    ClassProperty<&TTestLabel::Font>("Font"),
    EventProperty<&TTestLabel::OnResize, &TTestLabel::SetOnResize>("OnResize"),
};
}  // namespace

// The four type infos come after the tables that refer to them; the tables need only their
// addresses, for which the header's extern declarations are enough.
constinit const vcl::TEnumTypeInfo kFontStyleType{"TFontStyle", kFontStyleNames};
constinit const vcl::TEnumTypeInfo kAnchorKindType{"TAnchorKind", kAnchorKindNames};
constinit const vcl::TSetTypeInfo kFontStylesType{"TFontStyles", kFontStyleType};
constinit const vcl::TSetTypeInfo kAnchorsType{"TAnchors", kAnchorKindType};

constinit const vcl::TClassInfo TTestForm::StaticClassInfo{
    "TTestForm", &vcl::TComponent::StaticClassInfo, kFormProperties, vcl::NewInstanceOf<TTestForm>,
    kFormMethods};

constinit const vcl::TClassInfo TTestControl::StaticClassInfo{
    "TTestControl", &vcl::TComponent::StaticClassInfo, kControlProperties,
    vcl::NewInstanceOf<TTestControl>};

// No creator is given: a font lives inside its label and is not made by class name.
constinit const vcl::TClassInfo TTestFont::StaticClassInfo{
    "TTestFont", &vcl::TPersistent::StaticClassInfo, kFontProperties};

constinit const vcl::TClassInfo TTestLabel::StaticClassInfo{
    "TTestLabel", &vcl::TComponent::StaticClassInfo, kLabelProperties,
    vcl::NewInstanceOf<TTestLabel>};

// Any sender but the form must be a component, because the cast is unchecked.
void TTestForm::FormShow(vcl::TObject* sender) {
  calls.push_back(std::string("FormShow from ") +
                  (sender == this ? "the form" : static_cast<vcl::TComponent*>(sender)->Name()));
}

void TTestForm::btnDeleteClick(vcl::TObject* sender) {
  calls.push_back("btnDeleteClick from " + static_cast<vcl::TComponent*>(sender)->Name());
}

void TTestForm::Resized(vcl::TObject*, int width) {
  calls.push_back("Resized " + std::to_string(width));
}

void TTestForm::KeyDown(vcl::TObject*, int& key) {
  calls.push_back("KeyDown " + std::to_string(key));
  // The key is recorded first, then cleared through the reference: for 13 the list says "KeyDown
  // 13" and the caller sees 0.
  key = 0;
}

// Ownership and nesting are separate: the root owns the controls, and parent_ says which one holds
// which. Only direct children are passed on; a grandchild comes when its own parent is asked.
void TTestControl::GetChildren(const std::function<void(vcl::TComponent*)>& proc,
                               const vcl::TComponent* root) const {
  for (int i = 0; i < root->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TTestControl*>(root->Components(i));
    if (control != nullptr && control->Parent() == this) proc(control);
  }
}

namespace {
// Appends " Name=value" for each published property, inherited ones first, and calls itself for an
// object held by a property.
void DescribeProperties(const vcl::TPersistent& object, std::string& out) {
  for (const vcl::TPropInfo* p : vcl::GetPropList(object.ClassInfo())) {
    out += std::string(" ") + p->Name + "=";
    switch (p->Kind) {
      case vcl::TTypeKind::Integer:
      case vcl::TTypeKind::Enumeration:
        out += std::to_string(p->GetOrd(object));
        break;
      case vcl::TTypeKind::Set:
        out += "mask " + std::to_string(static_cast<std::uint64_t>(p->GetOrd(object)));
        break;
      case vcl::TTypeKind::String:
        out += "'" + p->GetStr(object) + "'";
        break;
      case vcl::TTypeKind::Class: {
        // GetObj wants a non-const object, as getters such as Font() are not const; the object is
        // only read here.
        vcl::TPersistent* sub = p->GetObj(const_cast<vcl::TPersistent&>(object));
        // String lists are tried first, so that their text is shown rather than their properties.
        // A null object leaves nothing after the "=".
        if (auto* lines = dynamic_cast<vcl::TStrings*>(sub)) {
          out += "(" + lines->Text() + ")";
        } else if (sub != nullptr) {
          out += "{";
          DescribeProperties(*sub, out);
          out += " }";
        }
        break;
      }
      case vcl::TTypeKind::Method: {
        const vcl::TMethod m = p->GetMethod(object);
        // Only the handler's name is printed, so the same method bound to another object gives the
        // same text.
        out += m ? m.Code->Name : "nil";
        break;
      }
    }
  }
}
}  // namespace

// Goes depth first, one line per component. The parent is added by hand because it is not a
// published property; without it, a control moved into another one would leave the text unchanged.
std::string Snapshot(const vcl::TComponent& component) {
  std::string out = std::string(component.ClassName());
  DescribeProperties(component, out);
  if (auto* control = dynamic_cast<const TTestControl*>(&component))
    out += " parent=" + (control->Parent() ? control->Parent()->Name() : std::string("-"));
  out += "\n";
  for (int i = 0; i < component.ComponentCount(); ++i) out += Snapshot(*component.Components(i));
  return out;
}

void RegisterStreamingClasses() {
  vcl::RegisterClasses({&TTestForm::StaticClassInfo, &TTestControl::StaticClassInfo,
                        &TTestLabel::StaticClassInfo, &faxbridge::TovWinFax::StaticClassInfo});
}

}  // namespace streaming_test
