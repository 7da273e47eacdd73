/*
 * Checks the state TovWinFax keeps between operations: what a new component holds and publishes,
 * how its owner frees it, how writes to the cover page text behave, and what clearing the queue
 * leaves alone. The cover page tests write through SetCoverPageText and then look at the
 * component's own list, with a BracketCounter attached where the number of update brackets
 * matters. The counter goes on after the list is filled, since filling it raises OnChanging as
 * well. FailingList serves as the source when a copy has to break off midway.
 */
#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "TestSupport.h"

namespace {

using faxbridge::TfxMode;
using faxbridge::TovWinFax;

// OnChanging is reached through TStringList, while CoverPageText() is used as a TStrings pointer.
// The cast is to a reference, so a list of another class throws std::bad_cast instead of giving
// null.
vcl::TStringList& OwnedText(TovWinFax& fax) {
  return dynamic_cast<vcl::TStringList&>(*fax.CoverPageText());
}

// Counts the update brackets opened on a list.
struct BracketCounter {
  // The handler keeps a pointer to this counter, so the list must not change after the counter is
  // gone. It also replaces a handler set earlier.
  explicit BracketCounter(vcl::TStringList& list) {
    list.OnChanging = [this](vcl::TObject*) { ++opened; };
  }
  int opened = 0;
};

// Walks the published property list instead of naming properties, so one added later is checked
// for an empty or zero start without a change here.
TEST(TovWinFax, InitialState) {
  TovWinFax fax(nullptr);
  for (const vcl::TPropInfo* p : vcl::GetPropList(fax.ClassInfo())) {
    switch (p->Kind) {
      case vcl::TTypeKind::String:
        EXPECT_EQ(p->GetStr(fax), "") << p->Name;
        break;
      case vcl::TTypeKind::Enumeration:
      case vcl::TTypeKind::Integer:
      case vcl::TTypeKind::Set:
        EXPECT_EQ(p->GetOrd(fax), 0) << p->Name;
        break;
      case vcl::TTypeKind::Class:
        // An object property is expected to be the cover page list itself, so publishing a second
        // one would fail here.
        EXPECT_EQ(p->GetObj(fax), fax.CoverPageText()) << p->Name;
        break;
      case vcl::TTypeKind::Method:
        ADD_FAILURE() << p->Name << " is an event; TovWinFax has none";
        break;
    }
  }
  EXPECT_EQ(fax.Mode(), TfxMode::Fax);
  EXPECT_EQ(fax.CoverPageText()->Count(), 0);
  EXPECT_EQ(fax.Recipients().Count(), 0);
  EXPECT_EQ(fax.RecipientCount(), 0);
  EXPECT_FALSE(fax.Prepared());
  EXPECT_EQ(fax.TransmitConv(), nullptr);
  EXPECT_EQ(fax.ControlConv(), nullptr);
}

// The list holds seventeen names: Name and Tag come first, then the fifteen of the title. Order
// counts, because the vectors are compared element by element.
TEST(TovWinFax, PublishesItsFifteenPropertiesInDeclarationOrder) {
  TovWinFax fax(nullptr);
  std::vector<std::string> names;
  for (const vcl::TPropInfo* p : vcl::GetPropList(fax.ClassInfo())) names.push_back(p->Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Tag", "Attachment", "Attention", "BillingCode",
                                      "Company", "CoverPageOnly", "CoverPage", "CoverPageText",
                                      "DateToSend", "FaxNo", "Keywords", "Mode", "HighResolution",
                                      "ShowSendScreen", "Subject", "TimeToSend"}));
  // Asked for in lower case on purpose: the lookup has to find Mode whatever the case.
  const vcl::TPropInfo* mode = vcl::GetPropInfo(fax.ClassInfo(), "mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Kind, vcl::TTypeKind::Enumeration);
  mode->SetOrd(fax, 1);
  EXPECT_EQ(fax.Mode(), TfxMode::BFT);
  EXPECT_STREQ(mode->EnumType->Names[1], "BFT");
}

// The form is made on the heap because deleting it is the step under test; fax must not be deleted
// or used after that.
TEST(TovWinFax, OwnerDeletesTheComponent) {
  auto* form = new vcl::TComponent(nullptr);
  auto* fax = new TovWinFax(form);
  fax->SetName("ovWinFax1");
  fax->CoverPageText()->Add("line");
  EXPECT_EQ(form->FindComponent("ovWinFax1"), fax);
  delete form;  // frees the component and both of its lists (the sanitizer build checks)
}

TEST(CoverPageText, EqualTextOpensNoBracket) {
  struct Case {
    const char* name;
    std::vector<vcl::AnsiString> owned;
    std::vector<vcl::AnsiString> given;
  };
  const Case cases[] = {
      {"same lines", {"Dear", "Sir"}, {"Dear", "Sir"}},
      {"one line holding CR LF", {"two", "words"}, {"two\r\nwords"}},
      {"both empty", {}, {}},
  };
  for (const Case& c : cases) {
    TovWinFax fax(nullptr);
    for (const auto& l : c.owned) fax.CoverPageText()->Add(l);
    vcl::TStringList given;
    for (const auto& l : c.given) given.Add(l);
    BracketCounter brackets(OwnedText(fax));
    fax.SetCoverPageText(&given);
    EXPECT_EQ(brackets.opened, 0) << c.name;
    // In the second case the source has one entry and the component two, yet both join to the same
    // text. The count staying at 2 shows that texts are compared, not entries, and that nothing
    // was copied.
    EXPECT_EQ(fax.CoverPageText()->Count(), static_cast<int>(c.owned.size())) << c.name;
  }
}

TEST(CoverPageText, OwnListWrittenToItselfIsUntouched) {
  TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("A");
  BracketCounter brackets(OwnedText(fax));
  // Source and target are the same object here, so a copy that emptied the target first would lose
  // the line.
  fax.SetCoverPageText(fax.CoverPageText());
  EXPECT_EQ(brackets.opened, 0);
  EXPECT_EQ(fax.CoverPageText()->Text(), "A\r\n");
}

TEST(CoverPageText, DifferentTextIsCopiedInOneBracket) {
  TovWinFax fax(nullptr);
  vcl::TStrings* owned = fax.CoverPageText();
  owned->Add("old");
  vcl::TStringList given;
  given.Add("Dear");
  given.Add("sir");
  BracketCounter brackets(OwnedText(fax));
  fax.SetCoverPageText(&given);
  // Emptying the list and adding two lines must share one bracket, so a listener hears of a single
  // change; UpdateCount back at 0 shows that it was closed.
  EXPECT_EQ(brackets.opened, 1);
  EXPECT_EQ(owned->UpdateCount(), 0);
  EXPECT_EQ(fax.CoverPageText(), owned);
  EXPECT_EQ(owned->Text(), "Dear\r\nsir\r\n");
  // Emptying the source afterwards proves that the component holds its own copy of the lines.
  given.Clear();
  EXPECT_EQ(owned->Text(), "Dear\r\nsir\r\n");
  // Case matters.
  given.Add("Dear");
  given.Add("Sir");
  fax.SetCoverPageText(&given);
  EXPECT_EQ(owned->Strings(1), "Sir");
}

TEST(CoverPageText, EmptyListEmptiesAndNullChangesNothing) {
  TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("A");
  // Null leaves the line in place, whereas the empty list below is a real value and removes it.
  fax.SetCoverPageText(nullptr);
  EXPECT_EQ(fax.CoverPageText()->Count(), 1);
  vcl::TStringList empty;
  fax.SetCoverPageText(&empty);
  EXPECT_EQ(fax.CoverPageText()->Count(), 0);
}

// A list whose reads fail after a given number of them.
class FailingList : public vcl::TStringList {
 public:
  // Counts each read before serving it, so with failAfter at 3 the fourth read throws. The counter
  // is mutable because reading is const.
  const vcl::AnsiString& Strings(int index) const override {
    if (++reads > failAfter) throw vcl::Exception("copy failed");
    return vcl::TStringList::Strings(index);
  }
  mutable int reads = 0;
  int failAfter = 1 << 30;
};

TEST(CoverPageText, BracketClosesWhenTheCopyFails) {
  TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("old");
  FailingList given;
  given.Add("A");
  given.Add("B");
  (void)given.Text();
  // Let the comparison read the whole list and the copy read one line.
  given.failAfter = given.reads + 1;
  // The call to Text() measured what one full read costs, and the limit is one more than that. If
  // it takes two reads for the two lines, the limit is 3: two for the comparison, one for the
  // copy, and the next throws.
  given.reads = 0;
  EXPECT_THROW(fax.SetCoverPageText(&given), vcl::Exception);
  EXPECT_EQ(fax.CoverPageText()->UpdateCount(), 0);
  // The old line is still there, so a failed copy must not leave the list empty or half replaced.
  EXPECT_EQ(fax.CoverPageText()->Text(), "old\r\n");
}

TEST(ClearRecipients, EmptiesOnlyTheQueue) {
  testing_support::RecordedDialogs dialogs;
  TovWinFax fax(nullptr);
  fax.ClearRecipients();  // empty queue: no error
  fax.SetSubject("S");
  fax.CoverPageText()->Add("line");
  for (const char* no : {"1", "2"}) {
    // A successful AddRecipient empties FaxNo, so the number is set again for each record.
    fax.SetFaxNo(no);
    ASSERT_TRUE(fax.AddRecipient());
  }
  ASSERT_EQ(fax.RecipientCount(), 2);
  fax.ClearRecipients();
  EXPECT_EQ(fax.Recipients().Count(), 0);
  EXPECT_EQ(fax.RecipientCount(), 0);
  EXPECT_EQ(fax.Subject(), "S");
  EXPECT_EQ(fax.CoverPageText()->Count(), 1);
  EXPECT_FALSE(fax.Prepared());
  EXPECT_TRUE(dialogs->Entries().empty());
}

}  // namespace
