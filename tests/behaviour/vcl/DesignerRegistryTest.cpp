// The designer's registry: palette pages, and which editor a property gets.
#include <gtest/gtest.h>

#include <vcl/DesignEditors.h>
#include <vcl/DesignIntf.h>

#include "DesignClasses.h"

namespace {

using design_test::Prop;
using design_test::TBigGadget;
using design_test::TGadget;
using design_test::TLabel;

// Editors that differ only by their class, to tell registrations apart.
class TFirstEditor : public vcl::TStringProperty {
 public:
  static const vcl::TPropertyEditorClassInfo StaticClassInfo;
  using vcl::TStringProperty::TStringProperty;
};
class TSecondEditor : public vcl::TStringProperty {
 public:
  static const vcl::TPropertyEditorClassInfo StaticClassInfo;
  using vcl::TStringProperty::TStringProperty;
};
// The creator must name the class itself: an editor made by the base class's creator would fail
// the dynamic_cast in AnEditorIsMadeBoundToTheProperty.
constinit const vcl::TPropertyEditorClassInfo TFirstEditor::StaticClassInfo{
    "TFirstEditor", &vcl::TStringProperty::StaticClassInfo, vcl::NewPropertyEditorOf<TFirstEditor>};
constinit const vcl::TPropertyEditorClassInfo TSecondEditor::StaticClassInfo{
    "TSecondEditor", &vcl::TStringProperty::StaticClassInfo,
    vcl::NewPropertyEditorOf<TSecondEditor>};

// An editor class is identified by the address of its class info, so these pointers can be
// compared directly.
constexpr vcl::TPropertyEditorClass kFirst = &TFirstEditor::StaticClassInfo;
constexpr vcl::TPropertyEditorClass kSecond = &TSecondEditor::StaticClassInfo;
constexpr vcl::TPropertyEditorClass kString = &vcl::TStringProperty::StaticClassInfo;

// Gives each test an empty registry and puts it in use, so that registrations made in one test do
// not reach another.
class DesignerRegistry : public ::testing::Test {
 protected:
  // Asks the fixture's registry directly. A property the component does not have throws in Prop
  // before the registry is asked.
  vcl::TPropertyEditorClass EditorOf(vcl::TPersistent& component, const char* property) {
    return registry_.GetEditorClass(component.ClassInfo(), Prop(component, property));
  }

  vcl::TDesignerRegistry registry_;
  // Declared after registry_, which it refers to: members are destroyed in reverse order, so the
  // registry in use before is put back while this one still exists.
  vcl::TDesignerRegistryScope scope_{registry_};
  TGadget gadget_{nullptr};
  TBigGadget big_{nullptr};
  TLabel label_{nullptr};
};

// With nothing registered, the property's type alone decides. A Boolean gets the enumeration
// editor, and Lines and Pen, both objects, get different ones because Lines is a string list.
TEST_F(DesignerRegistry, WithoutRegistrationsEachTypeGetsItsOrdinaryEditor) {
  const std::pair<const char*, vcl::TPropertyEditorClass> expected[] = {
      {"Name", kString},
      {"Tag", &vcl::TIntegerProperty::StaticClassInfo},
      {"Caption", kString},
      {"Level", &vcl::TIntegerProperty::StaticClassInfo},
      {"Colour", &vcl::TEnumProperty::StaticClassInfo},
      {"Colours", &vcl::TSetProperty::StaticClassInfo},
      {"Visible", &vcl::TEnumProperty::StaticClassInfo},
      {"Lines", &vcl::TStringsProperty::StaticClassInfo},
      {"Pen", &vcl::TClassProperty::StaticClassInfo},
      {"Hint", kString},
  };
  const auto editors = vcl::GetComponentProperties(gadget_);
  // Stops the test on a difference, since the loop uses one index for both lists.
  ASSERT_EQ(editors.size(), std::size(expected));
  for (size_t i = 0; i < editors.size(); ++i) {
    // The position is checked here, and the editor class by name on the next line, so a moved
    // property and a wrong editor fail separately.
    EXPECT_EQ(editors[i]->GetName(), expected[i].first);
    EXPECT_EQ(EditorOf(gadget_, expected[i].first), expected[i].second) << expected[i].first;
  }
}

TEST_F(DesignerRegistry, ARegistrationMatchesTypeClassOrDescendantAndName) {
  // The name is given in lower case although the property is "Caption": names match without regard
  // to case.
  registry_.RegisterPropertyEditor(&vcl::kAnsiStringType, &TGadget::StaticClassInfo, "caption",
                                   kFirst);
  struct Case {
    vcl::TPersistent* component;
    const char* property;
    vcl::TPropertyEditorClass editor;
  };
  const Case cases[] = {
      {&gadget_, "Caption", kFirst},
      {&big_, "Caption", kFirst},     // a class derived from the registered one
      {&label_, "Caption", kString},  // another class
      {&gadget_, "Hint", kString},    // another name
  };
  for (const Case& c : cases)
    EXPECT_EQ(EditorOf(*c.component, c.property), c.editor)
        << c.component->ClassName() << "." << c.property;
}

// For properties that hold objects, the registered type is a class info and matches derived
// classes too, so TPersistent covers both Lines and Pen. Caption is a string and keeps its
// ordinary editor.
TEST_F(DesignerRegistry, AClassTypeStandsForItsDescendants) {
  registry_.RegisterPropertyEditor(&vcl::TPersistent::StaticClassInfo, nullptr, "", kFirst);
  EXPECT_EQ(EditorOf(gadget_, "Lines"), kFirst);  // a TStrings
  EXPECT_EQ(EditorOf(gadget_, "Pen"), kFirst);    // a TPen
  EXPECT_EQ(EditorOf(gadget_, "Caption"), kString);
  // TPen is no base of the string list, so this newer registration takes over Pen and leaves Lines
  // with the first one.
  registry_.RegisterPropertyEditor(&design_test::TPen::StaticClassInfo, nullptr, "", kSecond);
  EXPECT_EQ(EditorOf(gadget_, "Lines"), kFirst);
  EXPECT_EQ(EditorOf(gadget_, "Pen"), kSecond);
}

TEST_F(DesignerRegistry, TheNewestMatchingRegistrationWins) {
  // A null class stands for any class and an empty name for any property; only the type still has
  // to match.
  registry_.RegisterPropertyEditor(&vcl::kAnsiStringType, nullptr, "", kFirst);
  EXPECT_EQ(EditorOf(label_, "Caption"), kFirst);  // any class, any string property
  EXPECT_EQ(EditorOf(gadget_, "Hint"), kFirst);
  // Level is an integer, so a registration for strings does not touch it.
  EXPECT_EQ(EditorOf(gadget_, "Level"), &vcl::TIntegerProperty::StaticClassInfo);

  registry_.RegisterPropertyEditor(&vcl::kAnsiStringType, &TBigGadget::StaticClassInfo, "Hint",
                                   kSecond);
  EXPECT_EQ(EditorOf(big_, "Hint"), kSecond);
  // The registration is for TBigGadget, and a base class does not match it: TGadget falls back to
  // the older, general one.
  EXPECT_EQ(EditorOf(gadget_, "Hint"), kFirst);

  // Newer, though less particular.
  registry_.RegisterPropertyEditor(&vcl::kAnsiStringType, nullptr, "", kFirst);
  EXPECT_EQ(EditorOf(big_, "Hint"), kFirst);
}

TEST_F(DesignerRegistry, AnEditorIsMadeBoundToTheProperty) {
  registry_.RegisterPropertyEditor(&vcl::kAnsiStringType, &TGadget::StaticClassInfo, "Hint",
                                   kSecond);
  const auto editor = vcl::CreatePropertyEditor(gadget_, Prop(gadget_, "Hint"));
  // Checks the real class of the new editor, and stops the test on failure because the lines below
  // use the pointer.
  ASSERT_NE(dynamic_cast<TSecondEditor*>(editor.get()), nullptr);
  EXPECT_EQ(editor->GetComponent(0), &gadget_);
  // The value is set through the editor and read from the gadget, which shows that the editor
  // writes to this very object and property.
  editor->SetValue("a hint");
  EXPECT_EQ(gadget_.Hint(), "a hint");
}

TEST_F(DesignerRegistry, PagesKeepTheirClassesInRegistrationOrder) {
  registry_.RegisterComponents("Standard", {&TGadget::StaticClassInfo, &TLabel::StaticClassInfo});
  registry_.RegisterComponents("Extra", {&TBigGadget::StaticClassInfo});
  // A page named again is extended, not doubled. TLabel is already on it and keeps its one place,
  // while TBigGadget is added at the end even though it is also on another page.
  registry_.RegisterComponents("Standard",
                               {&TLabel::StaticClassInfo, &TBigGadget::StaticClassInfo});
  ASSERT_EQ(registry_.Pages().size(), 2u);
  EXPECT_EQ(registry_.Pages()[0].Name, "Standard");
  EXPECT_EQ(registry_.Pages()[0].Classes, (std::vector<const vcl::TClassInfo*>{
                                              &TGadget::StaticClassInfo, &TLabel::StaticClassInfo,
                                              &TBigGadget::StaticClassInfo}));
  EXPECT_EQ(registry_.Pages()[1].Name, "Extra");
  EXPECT_EQ(registry_.Pages()[1].Classes,
            std::vector<const vcl::TClassInfo*>{&TBigGadget::StaticClassInfo});
}

TEST_F(DesignerRegistry, RegistrationsThatCannotWorkAreRefusedWhole) {
  // A palette class has to be one that can be created, and TPersistent is not even a component.
  const vcl::TClassInfo* uncreatable = &vcl::TPersistent::StaticClassInfo;
  // TGadget comes first and is valid, yet no page may appear: the whole list has to be checked
  // before anything is stored.
  EXPECT_THROW(registry_.RegisterComponents("P", {&TGadget::StaticClassInfo, uncreatable}),
               vcl::EDesignerError);
  const vcl::TClassInfo* none[] = {nullptr};
  EXPECT_THROW(registry_.RegisterComponents("P", none), vcl::EDesignerError);
  EXPECT_TRUE(registry_.Pages().empty());

  // The property type and the editor class are both required, unlike the component class and the
  // name, which may be left open.
  EXPECT_THROW(registry_.RegisterPropertyEditor(nullptr, nullptr, "Caption", kFirst),
               vcl::EDesignerError);
  EXPECT_THROW(registry_.RegisterPropertyEditor(&vcl::kAnsiStringType, nullptr, "", nullptr),
               vcl::EDesignerError);
  EXPECT_TRUE(registry_.PropertyEditors().empty());
}

// The free functions take no registry and act on the one in use, so the two registrations in the
// block must land in inner and not in the fixture's.
TEST_F(DesignerRegistry, TheFreeFunctionsFillTheRegistryInUseAndAScopePutsBackTheOneBefore) {
  vcl::TDesignerRegistry inner;
  {
    vcl::TDesignerRegistryScope session(inner);
    EXPECT_EQ(&vcl::DesignerRegistry(), &inner);
    vcl::RegisterComponents("Inner", {&TLabel::StaticClassInfo});
    vcl::RegisterPropertyEditor(&vcl::kAnsiStringType, nullptr, "", kFirst);
  }
  // The end of the block restores the fixture's registry, while inner keeps its one page and one
  // editor: a scope changes which registry is in use, not what it holds.
  EXPECT_EQ(&vcl::DesignerRegistry(), &registry_);
  EXPECT_EQ(inner.Pages().size(), 1u);
  EXPECT_EQ(inner.PropertyEditors().size(), 1u);
  EXPECT_TRUE(registry_.Pages().empty());
  // The string editor registered in inner has no effect here.
  EXPECT_EQ(EditorOf(label_, "Caption"), kString);
}

}  // namespace
