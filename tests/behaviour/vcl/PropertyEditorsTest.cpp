// The ordinary property editors: text in and out for each kind, attributes, Edit, selections.
#include <gtest/gtest.h>

#include <vcl/DesignEditors.h>

#include "DesignClasses.h"

namespace {

using design_test::Prop;
using design_test::TGadget;
using vcl::TPropertyAttribute;

// Gives each test a fresh registry and a fresh gadget, so editor classes and property values do
// not carry over from one test to the next.
class PropertyEditors : public ::testing::Test {
 protected:
  // The editor works on gadget_ itself and not on a copy, so the tests can set a value through the
  // gadget and read it through the editor, or the other way round.
  std::unique_ptr<vcl::TPropertyEditor> Editor(const char* property) {
    return vcl::CreatePropertyEditor(gadget_, Prop(gadget_, property));
  }

  vcl::TDesignerRegistry registry_;
  // Members are built in the order of declaration and destroyed in reverse. The registry must stay
  // above the scope that refers to it.
  vcl::TDesignerRegistryScope scope_{registry_};
  TGadget gadget_{nullptr};
};

TEST(PropertyAttributes, OneByteOneBitPerAttributeInOrder) {
  // The eight attributes fill exactly one byte; a ninth would not fit this layout.
  static_assert(sizeof(vcl::TPropertyAttributes) == 1);
  const TPropertyAttribute all[] = {
      TPropertyAttribute::paValueList,  TPropertyAttribute::paSubProperties,
      TPropertyAttribute::paDialog,     TPropertyAttribute::paMultiSelect,
      TPropertyAttribute::paAutoUpdate, TPropertyAttribute::paSortList,
      TPropertyAttribute::paReadOnly,   TPropertyAttribute::paRevertable};
  // Position in the array is the bit number, so the array must keep the order of the enumeration.
  // The inner loop checks that a set with one attribute does not claim any of the other seven.
  for (int bit = 0; bit < 8; ++bit) {
    const vcl::TPropertyAttributes one{all[bit]};
    EXPECT_EQ(one.Bits(), 1 << bit);
    for (int other = 0; other < 8; ++other) EXPECT_EQ(one.Contains(all[other]), other == bit);
  }
  // paDialog is third in the order, hence bit 2 and the value 4.
  EXPECT_EQ(vcl::TPropertyAttributes{TPropertyAttribute::paDialog}.Bits(), 4);
  EXPECT_EQ(vcl::TPropertyAttributes{}.Bits(), 0);
}

TEST_F(PropertyEditors, ValuesGoInAndComeOutAsText) {
  struct Case {
    const char* property;
    const char* typed;
    const char* shown;
  };
  // What is shown is the normal form of the value and not the typed text: "+7" becomes 7, "green"
  // takes the declared spelling, and "[blue, Red]" loses its space and is put in the order of the
  // enumeration. Lines gain a line end after the last one. 127 and -128 are the two ends of the
  // range that Level accepts.
  const Case cases[] = {
      {"Caption", "Any Text, As Typed", "Any Text, As Typed"},
      {"Caption", "", ""},
      {"Level", "-12", "-12"},
      {"Level", "+7", "7"},
      {"Level", "127", "127"},
      {"Level", "-128", "-128"},
      {"Colour", "Blue", "Blue"},
      {"Colour", "green", "Green"},
      {"Colours", "[blue, Red]", "[Red,Blue]"},
      {"Colours", "[ Green ]", "[Green]"},
      {"Colours", "[]", "[]"},
      {"Visible", "true", "True"},
      {"Visible", "False", "False"},
      {"Lines", "one\r\ntwo", "one\r\ntwo\r\n"},
      {"Lines", "", ""},
  };
  for (const Case& c : cases) {
    const auto editor = Editor(c.property);
    editor->SetValue(c.typed);
    EXPECT_EQ(editor->GetValue(), c.shown) << c.property << " = " << c.typed;
  }
  // The cases share one gadget, so these checks see the last case of each property: "green",
  // "False" and the empty Lines. They prove that the values arrived in the gadget and were not
  // just kept by the editor. Reordering the table changes what must be expected here.
  EXPECT_EQ(gadget_.Colour(), design_test::TColour::Green);
  EXPECT_FALSE(gadget_.Visible());
  EXPECT_EQ(gadget_.Lines()->Count(), 0);
}

TEST_F(PropertyEditors, ATextThatIsNoValueIsRefusedAndChangesNothing) {
  // Known starting values, so that a refused text which still changed something would show.
  gadget_.SetLevel(5);
  gadget_.SetColour(design_test::TColour::Blue);
  gadget_.SetVisible(true);
  // 128 and -129 lie one step outside the range of Level. The set needs its brackets and a name
  // after each comma, and a Boolean takes its names but not 1. Pen refuses even "(TPen)", the very
  // text it displays, as it cannot be set from text.
  const std::pair<const char*, const char*> cases[] = {
      {"Level", ""},      {"Level", "12x"},   {"Level", "128"},        {"Level", "-129"},
      {"Level", "1 2"},   {"Level", "0x10"},  {"Level", "--1"},        {"Colour", "Purple"},
      {"Colour", ""},     {"Colours", "Red"}, {"Colours", "[Purple]"}, {"Colours", "[Red,]"},
      {"Visible", "yes"}, {"Visible", "1"},   {"Pen", "(TPen)"},
  };
  for (const auto& [property, typed] : cases) {
    const auto editor = Editor(property);
    // Taken afresh for each case, so the comparison needs no table of expected values and works
    // for properties that the test did not set, such as Pen.
    const std::string before = editor->GetValue();
    EXPECT_THROW(editor->SetValue(typed), vcl::EPropertyError) << property << " = " << typed;
    EXPECT_EQ(editor->GetValue(), before) << property;
  }
  EXPECT_EQ(gadget_.Level(), 5);
}

TEST_F(PropertyEditors, AttributesNameAndEditLimitPerKind) {
  using A = TPropertyAttribute;
  struct Case {
    const char* property;
    vcl::TPropertyAttributes attributes;
    int editLimit;
  };
  // Properties with a fixed list of values, Colour and Visible, add paValueList and paSortList.
  // Colours is a set and has no such list, although its elements are those of Colour. Pen is
  // read-only as text but offers sub-properties, and neither Pen nor Lines claims paMultiSelect.
  // Caption and Lines have an edit limit of 0, the others 255.
  const Case cases[] = {
      {"Caption", {A::paMultiSelect, A::paRevertable}, 0},
      {"Level", {A::paMultiSelect, A::paRevertable}, 255},
      {"Colour", {A::paMultiSelect, A::paValueList, A::paSortList, A::paRevertable}, 255},
      {"Colours", {A::paMultiSelect, A::paRevertable}, 255},
      {"Visible", {A::paMultiSelect, A::paValueList, A::paSortList, A::paRevertable}, 255},
      {"Lines", {A::paRevertable}, 0},
      {"Pen", {A::paSubProperties, A::paReadOnly}, 255},
  };
  for (const Case& c : cases) {
    const auto editor = Editor(c.property);
    EXPECT_EQ(editor->GetAttributes(), c.attributes) << c.property;
    EXPECT_EQ(editor->GetEditLimit(), c.editLimit) << c.property;
    EXPECT_EQ(editor->GetName(), c.property);
  }
}

TEST_F(PropertyEditors, EnumerationsListTheirNamesAndEditStepsThroughThemSorted) {
  const auto editor = Editor("Colour");
  std::vector<std::string> values;
  // GetValues hands over the names one by one and unsorted. paSortList only says that they should
  // be sorted for display.
  editor->GetValues([&](const std::string& v) { values.push_back(v); });
  EXPECT_EQ(values, (std::vector<std::string>{"Red", "Green", "Blue"}));

  // Sorted: Blue, Green, Red; after the last comes the first.
  std::vector<std::string> shown;
  // Four edits for three values, so that the last one shows the step from Red back round to Blue.
  for (int i = 0; i < 4; ++i) {
    editor->Edit();
    shown.push_back(editor->GetValue());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Blue", "Green", "Red", "Blue"}));

  // With two values every Edit switches to the other one: the sorted order is False, True, and
  // after True it starts again.
  const auto visible = Editor("Visible");
  visible->Edit();
  EXPECT_TRUE(gadget_.Visible());
  visible->Edit();
  EXPECT_FALSE(gadget_.Visible());
}

TEST_F(PropertyEditors, EditWithoutValuesChangesNothing) {
  gadget_.SetCaption("stays");
  gadget_.SetLevel(3);
  // None of these four kinds has a value list, so Edit has nothing to step through. The calls must
  // also pass without an exception.
  for (const char* property : {"Caption", "Level", "Lines", "Pen"}) Editor(property)->Edit();
  EXPECT_EQ(gadget_.Caption(), "stays");
  EXPECT_EQ(gadget_.Level(), 3);
}

TEST_F(PropertyEditors, AnOwnedObjectIsShownByItsClassAndEditedThroughItsProperties) {
  const auto editor = Editor("Pen");
  EXPECT_EQ(editor->GetValue(), "(TPen)");
  std::vector<std::unique_ptr<vcl::TPropertyEditor>> subs;
  // Each sub-editor is handed to the callback as a unique_ptr, so the callback owns it and has to
  // move it out to keep it after the call.
  editor->GetProperties(
      [&](std::unique_ptr<vcl::TPropertyEditor> e) { subs.push_back(std::move(e)); });
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0]->GetName(), "Width");
  // The sub-editor writes into the Pen that the gadget owns. No call on the outer editor is needed
  // to bring the new width back.
  subs[0]->SetValue("4");
  EXPECT_EQ(gadget_.Pen()->Width(), 4);
}

TEST_F(PropertyEditors, ASelectionIsEditedTogether) {
  TGadget other(nullptr);
  struct Case {
    const char* property;
    const char* first;
    const char* second;
    const char* together;
  };
  const Case cases[] = {
      {"Caption", "a", "b", "both"},      {"Level", "1", "2", "9"},
      {"Colour", "Red", "Blue", "Green"}, {"Colours", "[Red]", "[]", "[Green,Blue]"},
      {"Lines", "x", "y", "z\r\n"},
  };
  // For each property, one and two edit a single gadget each and serve to set and read it alone,
  // while both edits the pair. All three use the same TPropInfo, which belongs to the class and
  // not to an object.
  for (const Case& c : cases) {
    const vcl::TPropInfo& prop = Prop(gadget_, c.property);
    const auto one =
        registry_.GetEditorClass(gadget_.ClassInfo(), prop)->NewInstance({&gadget_}, prop);
    const auto two = registry_.GetEditorClass(other.ClassInfo(), prop)->NewInstance({&other}, prop);
    one->SetValue(c.first);
    two->SetValue(c.second);
    const auto both =
        registry_.GetEditorClass(gadget_.ClassInfo(), prop)->NewInstance({&gadget_, &other}, prop);
    // Counts the components in the selection, not the properties.
    EXPECT_EQ(both->PropCount(), 2);
    EXPECT_FALSE(both->AllEqual()) << c.property;
    // When the values differ, the shared editor shows that of the first component: for Level, 1
    // and not 2.
    EXPECT_EQ(both->GetValue(), one->GetValue()) << c.property;
    // One SetValue writes to both gadgets; after 9 is typed for Level, the two single editors must
    // read the same.
    both->SetValue(c.together);
    EXPECT_TRUE(both->AllEqual()) << c.property;
    EXPECT_EQ(two->GetValue(), one->GetValue()) << c.property;
  }
}

TEST_F(PropertyEditors, AnEditorNeedsComponentsThatPublishItsProperty) {
  design_test::TLabel label(nullptr);
  const vcl::TPropInfo& caption = Prop(gadget_, "Caption");
  // A selection must hold at least one component, and no null.
  EXPECT_THROW(vcl::TStringProperty({}, caption), vcl::EPropertyError);
  EXPECT_THROW(vcl::TStringProperty({nullptr}, caption), vcl::EPropertyError);
  // TLabel has a Caption of its own, not TGadget's.
  EXPECT_THROW(vcl::TStringProperty({&gadget_, &label}, caption), vcl::EPropertyError);
  // Asked through CreatePropertyEditor, the same mismatch is reported as EDesignerError; the
  // editor's own constructor raises EPropertyError.
  EXPECT_THROW(vcl::CreatePropertyEditor(label, caption), vcl::EDesignerError);
}

}  // namespace
