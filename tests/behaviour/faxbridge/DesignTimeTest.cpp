// The package at design time: Register, and the editors of CoverPage and Attachment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>
#include <vcl/DesignEditors.h>
#include <vcl/DesignIntf.h>

#include "RecordingRegistry.h"
#include "ScriptedOpenDialogs.h"

namespace {

using faxbridge::TAttachmentProperty;
using faxbridge::TCoverPageProperty;
using faxbridge::TovWinFax;
using testing_support::ScriptedOpenDialogs;
using Answer = ScriptedOpenDialogs::Answer;

// Plays a designer session without a designer: Register fills a recording registry, property
// editors are then created for one component's properties while that registry is in scope, and
// scripted open dialogs answer in the user's place. An Edit or GetValues call on the CoverPage or
// Attachment editor takes the next scripted answer, and the dialog's filter and starting file name
// are kept for the test to read. A chosen name goes through the editor into the component in lower
// case, while a cancel or a failure leaves the component as it was.
constexpr const char* kCoverPageFilter = "CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*";
constexpr const char* kAllFilesFilter = "All Files (*.*)|*.*";

// A designer session with the package registered.
class DesignTime : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the scope already directs registrations
  // to registry_ when Register is called.
  DesignTime() { faxbridge::Register(); }

  // The property name must be one that the component's class info lists, because the looked-up
  // pointer is dereferenced at once.
  std::unique_ptr<vcl::TPropertyEditor> Editor(const char* property) {
    return vcl::CreatePropertyEditor(fax_, *vcl::GetPropInfo(fax_.ClassInfo(), property));
  }

  // The order of the three members matters: scope_ refers to registry_, and destruction runs
  // backwards, so the component goes first and the registry last.
  testing_support::RecordingRegistry registry_;
  vcl::TDesignerRegistryScope scope_{registry_};
  TovWinFax fax_{nullptr};
};

// The calls themselves: the registry keeps one entry for a call made twice.
TEST_F(DesignTime, RegisterMakesEachRegistrationOnceInOrder) {
  // The whole log is compared, so an extra, missing or reordered call fails.
  EXPECT_EQ(registry_.Calls(),
            (std::vector<std::string>{
                "RegisterComponents OVLS TovWinFax",
                "RegisterPropertyEditor AnsiString TovWinFax CoverPage TCoverPageProperty",
                "RegisterPropertyEditor AnsiString TovWinFax Attachment TAttachmentProperty",
            }));
}

TEST_F(DesignTime, RegistersTheComponentThenCoverPageThenAttachment) {
  ASSERT_EQ(registry_.Pages().size(), 1u);
  EXPECT_EQ(registry_.Pages()[0].Name, "OVLS");
  EXPECT_EQ(registry_.Pages()[0].Classes,
            std::vector<const vcl::TClassInfo*>{&TovWinFax::StaticClassInfo});

  const auto& editors = registry_.PropertyEditors();
  // Fatal on purpose: the loop below uses the index of editors on the two-entry expected array as
  // well.
  ASSERT_EQ(editors.size(), 2u);
  const std::pair<const char*, vcl::TPropertyEditorClass> expected[] = {
      {"CoverPage", &TCoverPageProperty::StaticClassInfo},
      {"Attachment", &TAttachmentProperty::StaticClassInfo},
  };
  for (size_t i = 0; i < editors.size(); ++i) {
    // These are comparisons of addresses, so the very same type and class objects must be
    // registered, not merely ones with equal names.
    EXPECT_EQ(editors[i].PropertyType, &vcl::kAnsiStringType);
    EXPECT_EQ(editors[i].ComponentClass, &TovWinFax::StaticClassInfo);
    EXPECT_EQ(editors[i].PropertyName, expected[i].first);
    EXPECT_EQ(editors[i].EditorClass, expected[i].second);
  }
}

TEST_F(DesignTime, EveryPropertyGetsItsEditor) {
  // The rows stand in the order in which GetPropList returns the properties, so the table pins
  // that order too. The two registrations match a full property name: CoverPageOnly and
  // CoverPageText begin like CoverPage but keep the stock editors, and so do the other strings.
  const std::pair<const char*, vcl::TPropertyEditorClass> expected[] = {
      {"Name", &vcl::TStringProperty::StaticClassInfo},
      {"Tag", &vcl::TIntegerProperty::StaticClassInfo},
      {"Attachment", &TAttachmentProperty::StaticClassInfo},
      {"Attention", &vcl::TStringProperty::StaticClassInfo},
      {"BillingCode", &vcl::TStringProperty::StaticClassInfo},
      {"Company", &vcl::TStringProperty::StaticClassInfo},
      {"CoverPageOnly", &vcl::TEnumProperty::StaticClassInfo},
      {"CoverPage", &TCoverPageProperty::StaticClassInfo},
      {"CoverPageText", &vcl::TStringsProperty::StaticClassInfo},
      {"DateToSend", &vcl::TStringProperty::StaticClassInfo},
      {"FaxNo", &vcl::TStringProperty::StaticClassInfo},
      {"Keywords", &vcl::TStringProperty::StaticClassInfo},
      {"Mode", &vcl::TEnumProperty::StaticClassInfo},
      {"HighResolution", &vcl::TEnumProperty::StaticClassInfo},
      {"ShowSendScreen", &vcl::TEnumProperty::StaticClassInfo},
      {"Subject", &vcl::TStringProperty::StaticClassInfo},
      {"TimeToSend", &vcl::TStringProperty::StaticClassInfo},
  };
  const auto props = vcl::GetPropList(fax_.ClassInfo());
  ASSERT_EQ(props.size(), std::size(expected));
  for (size_t i = 0; i < props.size(); ++i) {
    EXPECT_STREQ(props[i]->Name, expected[i].first);
    EXPECT_EQ(registry_.GetEditorClass(TovWinFax::StaticClassInfo, *props[i]), expected[i].second)
        << props[i]->Name << " gets "
        << registry_.GetEditorClass(TovWinFax::StaticClassInfo, *props[i])->Name;
  }
}

TEST_F(DesignTime, BothEditorsAskForADialogAloneWithTheirFilters) {
  const std::pair<const char*, const char*> cases[] = {
      {"CoverPage", kCoverPageFilter},
      {"Attachment", kAllFilesFilter},
  };
  for (const auto& [property, filter] : cases) {
    const auto editor = Editor(property);
    // paDialog is the bit worth 4, so one more attribute would change the number.
    EXPECT_EQ(editor->GetAttributes().Bits(), 4) << property;
    EXPECT_EQ(editor->GetAttributes(), vcl::TPropertyAttributes{vcl::TPropertyAttribute::paDialog});

    // Both properties hold a name beforehand; otherwise the empty file name expected below would
    // prove nothing.
    fax_.SetCoverPage("old.cvp");
    fax_.SetAttachment("old.doc");
    ScriptedOpenDialogs dialogs({Answer::Cancel()});
    editor->Edit();
    ASSERT_EQ(dialogs.shown.size(), 1u) << property;
    EXPECT_EQ(dialogs.shown[0].filter, filter);
    // The current value is not shown in the dialog.
    EXPECT_EQ(dialogs.shown[0].fileName, "") << property;
  }
}

TEST_F(DesignTime, TheChosenNameBecomesTheValueInLowerCase) {
  // The last case sits on the edges of the letter ranges: @ and [ are the neighbours of A and Z. A
  // range one too wide would add 32 to them as well and turn @ into ` and [ into {.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Faxes\\COVER.CVP", "c:\\faxes\\cover.cvp"},
      {"/home/Ann/Faxes/Cover.CVP", "/home/ann/faxes/cover.cvp"},
      // Only A to Z: the code page's accented letters keep their case.
      {"C:\\M\xDCLLER\\\xC9t\xE9 \xC0.cvp", "c:\\m\xDCller\\\xC9t\xE9 \xC0.cvp"},
      {"D:\\Jobs 2024\\#1 (draft)_v2-final.TXT", "d:\\jobs 2024\\#1 (draft)_v2-final.txt"},
      {"AZ@[`{az", "az@[`{az"},
  };
  for (const char* property : {"CoverPage", "Attachment"}) {
    const auto editor = Editor(property);
    for (const auto& [chosen, stored] : cases) {
      ScriptedOpenDialogs dialogs({Answer::Choose(chosen)});
      editor->Edit();
      EXPECT_EQ(editor->GetValue(), stored) << property << " from " << chosen;
    }
  }
  // Read from the component rather than the editor: the last case has been written through to both
  // properties.
  EXPECT_EQ(fax_.CoverPage(), "az@[`{az");
  EXPECT_EQ(fax_.Attachment(), "az@[`{az");
}

TEST_F(DesignTime, GetValuesCallsBackOnceWithTheChoiceAndNeverOnACancel) {
  for (const char* property : {"CoverPage", "Attachment"}) {
    const auto editor = Editor(property);
    std::vector<std::string> values;
    // One answer for each GetValues call. Two dialogs shown but one value collected means that the
    // second call did ask and that the cancel suppressed the callback.
    ScriptedOpenDialogs dialogs({Answer::Choose("A.TXT"), Answer::Cancel()});
    editor->GetValues([&](const std::string& v) { values.push_back(v); });
    editor->GetValues([&](const std::string& v) { values.push_back(v); });
    EXPECT_EQ(values, std::vector<std::string>{"a.txt"}) << property;
    EXPECT_EQ(dialogs.shown.size(), 2u);
  }
}

TEST_F(DesignTime, ACancelLeavesTheValueAnEmptyOneIncluded) {
  // The empty value comes first, so the typed one is what remains in the component after the
  // loops.
  for (const char* value : {"", "Typed\\By Hand.CVP"}) {
    for (const char* property : {"CoverPage", "Attachment"}) {
      const auto editor = Editor(property);
      editor->SetValue(value);
      ScriptedOpenDialogs dialogs({Answer::Cancel()});
      editor->Edit();
      EXPECT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(editor->GetValue(), value) << property;
    }
  }
  EXPECT_EQ(fax_.CoverPage(), "Typed\\By Hand.CVP");
}

TEST_F(DesignTime, ATypedValueKeepsItsCapitalsUntilItsFileIsChosen) {
  for (const char* property : {"CoverPage", "Attachment"}) {
    const auto editor = Editor(property);
    // Setting a value directly stores it as given; the lowering belongs to the dialog path.
    editor->SetValue("C:\\Faxes\\COVER.CVP");
    EXPECT_EQ(editor->GetValue(), "C:\\Faxes\\COVER.CVP") << property;

    ScriptedOpenDialogs dialogs(
        {Answer::Choose("C:\\Faxes\\COVER.CVP"), Answer::Choose("C:\\Faxes\\COVER.CVP")});
    // The chosen name differs from the stored value in case alone, and it must still be written.
    editor->Edit();
    EXPECT_EQ(editor->GetValue(), "c:\\faxes\\cover.cvp") << property;
    // The same file again: the value stays.
    editor->Edit();
    EXPECT_EQ(editor->GetValue(), "c:\\faxes\\cover.cvp") << property;
  }
}

TEST_F(DesignTime, AFailingDialogPassesItsErrorAndChangesNothing) {
  fax_.SetCoverPage("keep.cvp");
  const auto editor = Editor("CoverPage");
  ScriptedOpenDialogs dialogs({Answer::Fail()});
  // The dialog fails before there is a name to store, so the old value has to survive.
  EXPECT_THROW(editor->Edit(), std::runtime_error);
  EXPECT_EQ(fax_.CoverPage(), "keep.cvp");
}

TEST_F(DesignTime, OtherStringPropertiesAreTypedAndOfferNoDialog) {
  for (const char* property : {"FaxNo", "Subject", "Attention", "Company", "TimeToSend"}) {
    const auto editor = Editor(property);
    EXPECT_FALSE(editor->GetAttributes().Contains(vcl::TPropertyAttribute::paDialog));
    // No answers are scripted, as no dialog is expected; the value is set before Edit so that a
    // change made by either call would show.
    ScriptedOpenDialogs dialogs({});
    editor->SetValue("Typed As Is");
    editor->Edit();
    EXPECT_EQ(editor->GetValue(), "Typed As Is") << property;
    EXPECT_TRUE(dialogs.shown.empty()) << property;
  }
}

}  // namespace
