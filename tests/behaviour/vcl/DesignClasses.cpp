// The class infos and property tables of the designer tests' small classes.
#include "DesignClasses.h"

#include <stdexcept>

namespace design_test {

namespace {
// Supplies the static tables through which the designer tests reach the properties of their sample
// classes. Getters and setters are bound to names in the tables, the class infos link these to
// their parent classes and creators, and Prop finds an entry by an object's class and a name.
constexpr const char* kColourNames[] = {"Red", "Green", "Blue"};

constexpr vcl::TPropInfo kPenProperties[] = {
    vcl::IntegerProperty<&TPen::Width, &TPen::SetWidth>("Width"),
};

using G = TGadget;
// The registry test expects its editors in this order, after the inherited Name and Tag, so a
// change here needs one there.
constexpr vcl::TPropInfo kGadgetProperties[] = {
    vcl::StringProperty<&G::Caption, &G::SetCaption>("Caption"),
    vcl::IntegerProperty<&G::Level, &G::SetLevel>("Level"),
    vcl::EnumProperty<&G::Colour, &G::SetColour>("Colour", kColourType),
    vcl::SetProperty<&G::Colours, &G::SetColours>("Colours", kColoursType),
    vcl::BooleanProperty<&G::Visible, &G::SetVisible>("Visible"),
    vcl::ClassProperty<&G::Lines>("Lines"),
    vcl::ClassProperty<&G::Pen>("Pen"),
    vcl::StringProperty<&G::Hint, &G::SetHint>("Hint"),
};

constexpr vcl::TPropInfo kLabelProperties[] = {
    vcl::StringProperty<&TLabel::Caption, &TLabel::SetCaption>("Caption"),
};
}  // namespace

constinit const vcl::TEnumTypeInfo kColourType{"TColour", kColourNames};
constinit const vcl::TSetTypeInfo kColoursType{"TColours", kColourType};

constinit const vcl::TClassInfo TPen::StaticClassInfo{"TPen", &vcl::TPersistent::StaticClassInfo,
                                                      kPenProperties};
constinit const vcl::TClassInfo TGadget::StaticClassInfo{
    "TGadget", &vcl::TComponent::StaticClassInfo, kGadgetProperties,
    [](vcl::TComponent* owner) -> vcl::TComponent* { return new TGadget(owner); }};
// The table is empty because the properties come from TGadget through the parent link. The creator
// is its own, or a plain TGadget would be made.
constinit const vcl::TClassInfo TBigGadget::StaticClassInfo{
    "TBigGadget", &TGadget::StaticClassInfo, {}, [](vcl::TComponent* owner) -> vcl::TComponent* {
      return new TBigGadget(owner);
    }};
constinit const vcl::TClassInfo TLabel::StaticClassInfo{
    "TLabel", &vcl::TComponent::StaticClassInfo, kLabelProperties,
    [](vcl::TComponent* owner) -> vcl::TComponent* { return new TLabel(owner); }};

// The reference is to a static table entry and outlives the object. An unknown name throws, so a
// misspelt property stops the test instead of giving a null pointer.
const vcl::TPropInfo& Prop(const vcl::TPersistent& object, const char* name) {
  const vcl::TPropInfo* prop = vcl::GetPropInfo(object.ClassInfo(), name);
  if (prop == nullptr) throw std::logic_error(std::string("no property ") + name);
  return *prop;
}

}  // namespace design_test
