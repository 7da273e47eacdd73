// TovWinFax as a component: its initial state, published properties and owner, CoverPageText's
// update bracket, ClearRecipients.
#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "TestSupport.h"

namespace {

using faxbridge::TfxMode;
using faxbridge::TovWinFax;

// The cast to a reference throws std::bad_cast if the component's list were of another class, so a
// test stops there instead of hooking events on the wrong object.
vcl::TStringList& OwnedText(TovWinFax& fax) {
  return dynamic_cast<vcl::TStringList&>(*fax.CoverPageText());
}

// Counts the update brackets opened and closed on a list, as its change events show them; a
// host's handler that fails is told by failOpening and failClosing.
struct BracketCounter {
  // The handlers take the place of any already on the list, and additions made earlier are not
  // counted, so the tests fill the list first. They capture this, so the counter must stay at one
  // address while the list can still raise events.
  explicit BracketCounter(vcl::TStringList& list) {
    list.OnChanging = [this](vcl::TObject*) {
      // Counting before the throw means that a failed opening still shows as opened 1, closed 0.
      ++opened;
      if (failOpening) throw vcl::Exception("OnChanging failed");
    };
    list.OnChange = [this](vcl::TObject*) {
      ++closed;
      if (failClosing) throw vcl::Exception("OnChange failed");
    };
  }
  int opened = 0;
  int closed = 0;
  bool failOpening = false;
  bool failClosing = false;
};

TEST(TovWinFax, InitialState) {
  TovWinFax fax(nullptr);
  // Walking the property list, instead of naming each property, also covers a property that is
  // published later: a default other than empty or zero fails here under its name.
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
      // The one object expected behind a published property is the cover text list itself.
      case vcl::TTypeKind::Class:
        EXPECT_EQ(p->GetObj(fax), fax.CoverPageText()) << p->Name;
        break;
      case vcl::TTypeKind::Method:
        ADD_FAILURE() << p->Name << " is an event; TovWinFax has none";
        break;
    }
  }
  // The loop has only shown that Mode has ordinal 0; this ties that ordinal to Fax.
  EXPECT_EQ(fax.Mode(), TfxMode::Fax);
  EXPECT_EQ(fax.CoverPageText()->Count(), 0);
  EXPECT_EQ(fax.Recipients().Count(), 0);
  EXPECT_EQ(fax.RecipientCount(), 0);
  EXPECT_FALSE(fax.Prepared());
  EXPECT_EQ(fax.TransmitConv(), nullptr);
  EXPECT_EQ(fax.ControlConv(), nullptr);
}

// The list holds seventeen names: Name and Tag come first and are not among the fifteen.
TEST(TovWinFax, PublishesItsFifteenPropertiesInDeclarationOrder) {
  TovWinFax fax(nullptr);
  std::vector<std::string> names;
  for (const vcl::TPropInfo* p : vcl::GetPropList(fax.ClassInfo())) names.push_back(p->Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Tag", "Attachment", "Attention", "BillingCode",
                                      "Company", "CoverPageOnly", "CoverPage", "CoverPageText",
                                      "DateToSend", "FaxNo", "Keywords", "Mode", "HighResolution",
                                      "ShowSendScreen", "Subject", "TimeToSend"}));
  // The lower-case spelling is deliberate: the lookup has to find "Mode" whatever the case.
  const vcl::TPropInfo* mode = vcl::GetPropInfo(fax.ClassInfo(), "mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Kind, vcl::TTypeKind::Enumeration);
  // A write through the property info must reach the component, and ordinal 1 must mean BFT both
  // in the enum and in its name table.
  mode->SetOrd(fax, 1);
  EXPECT_EQ(fax.Mode(), TfxMode::BFT);
  EXPECT_STREQ(mode->EnumType->Names[1], "BFT");
}

TEST(TovWinFax, OwnerDeletesTheComponent) {
  auto* form = new vcl::TComponent(nullptr);
  // Passing form as owner hands over the lifetime, so the test must not delete fax itself.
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
  // In the second case the owned list has two lines and the given one a single line, yet both read
  // "two\r\nwords\r\n" as text. Equality therefore goes by the text, and the count of 2 checked
  // below shows that the given line was not copied over.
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
    EXPECT_EQ(fax.CoverPageText()->Count(), static_cast<int>(c.owned.size())) << c.name;
  }
}

TEST(CoverPageText, OwnListWrittenToItselfIsUntouched) {
  TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("A");
  BracketCounter brackets(OwnedText(fax));
  // Source and target are one object here, so clearing the target before copying would lose the
  // text.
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
  EXPECT_EQ(brackets.opened, 1);
  EXPECT_EQ(owned->UpdateCount(), 0);
  // The setter copies into the list it already owns; pointers a host took earlier stay valid.
  EXPECT_EQ(fax.CoverPageText(), owned);
  EXPECT_EQ(owned->Text(), "Dear\r\nsir\r\n");
  // Emptying the source afterwards shows that the component holds lines of its own.
  given.Clear();
  EXPECT_EQ(owned->Text(), "Dear\r\nsir\r\n");
  // Case matters.
  given.Add("Dear");
  // The owned text is now "Dear", "sir", so a comparison that ignored case would find it equal and
  // skip the copy.
  given.Add("Sir");
  fax.SetCoverPageText(&given);
  EXPECT_EQ(owned->Strings(1), "Sir");
}

TEST(CoverPageText, EmptyListEmptiesAndNullChangesNothing) {
  TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("A");
  // Null is no request to empty the text; only a real list with no lines does that.
  fax.SetCoverPageText(nullptr);
  EXPECT_EQ(fax.CoverPageText()->Count(), 1);
  vcl::TStringList empty;
  fax.SetCoverPageText(&empty);
  EXPECT_EQ(fax.CoverPageText()->Count(), 0);
}

// A list whose reads fail after a given number of them.
class FailingList : public vcl::TStringList {
 public:
  const vcl::AnsiString& Strings(int index) const override {
    // The read is counted first, so with failAfter at 1 the first read succeeds and the second
    // throws.
    if (++reads > failAfter) throw vcl::Exception("copy failed");
    return vcl::TStringList::Strings(index);
  }
  mutable int reads = 0;
  int failAfter = 1 << 30;
};

TEST(CoverPageText, WhatFailsInItsBracketPassesOnAndTheBracketCloses) {
  struct Case {
    const char* name;
    bool copyFails;
    bool failOpening;
    bool failClosing;
    const char* caught;
    int closed;
    const char* text;  // afterwards
  };
  // The text is replaced whole or not at all: a copy that breaks off after one line leaves "old",
  // while a failing OnChange comes after the copy and leaves both new lines. Where OnChanging
  // throws, no bracket was opened, so closed stays 0.
  const Case cases[] = {
      {"the copy", true, false, false, "copy failed", 1, "old\r\n"},
      {"the host's OnChanging", false, true, false, "OnChanging failed", 0, "old\r\n"},
      {"the host's OnChange", false, false, true, "OnChange failed", 1, "A\r\nB\r\n"},
      {"the copy and OnChange: the copy's comes first", true, false, true, "copy failed", 1,
       "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TovWinFax fax(nullptr);
    fax.CoverPageText()->Add("old");
    FailingList given;
    given.Add("A");
    given.Add("B");
    (void)given.Text();
    // Let the comparison read the whole list and the copy read one line.
    if (c.copyFails) given.failAfter = given.reads + 1;
    // The reads made for measuring must not use up the limit.
    given.reads = 0;
    BracketCounter brackets(OwnedText(fax));
    brackets.failOpening = c.failOpening;
    brackets.failClosing = c.failClosing;
    // It stays empty if nothing is thrown, which then fails the comparison with the expected
    // message.
    std::string caught;
    try {
      fax.SetCoverPageText(&given);
    } catch (const vcl::Exception& e) {
      caught = e.what();
    }
    EXPECT_EQ(caught, c.caught);
    // The bracket opened before the copy and closed again, unless opening it failed.
    EXPECT_EQ(brackets.opened, 1);
    EXPECT_EQ(brackets.closed, c.closed);
    // A count left above zero would mean that the list still believes an update is running.
    EXPECT_EQ(fax.CoverPageText()->UpdateCount(), 0);
    EXPECT_EQ(fax.CoverPageText()->Text(), c.text);
  }
}

TEST(ClearRecipients, EmptiesOnlyTheQueue) {
  testing_support::RecordedDialogs dialogs;
  TovWinFax fax(nullptr);
  fax.ClearRecipients();  // empty queue: no error
  fax.SetSubject("S");
  fax.CoverPageText()->Add("line");
  for (const char* no : {"1", "2"}) {
    // AddRecipient queues the current FaxNo, so each pass sets a new number first.
    fax.SetFaxNo(no);
    ASSERT_TRUE(fax.AddRecipient());
  }
  ASSERT_EQ(fax.RecipientCount(), 2);
  fax.ClearRecipients();
  EXPECT_EQ(fax.Recipients().Count(), 0);
  EXPECT_EQ(fax.RecipientCount(), 0);
  // The settings for the next recipient and the cover text outlive the queue.
  EXPECT_EQ(fax.Subject(), "S");
  EXPECT_EQ(fax.CoverPageText()->Count(), 1);
  EXPECT_FALSE(fax.Prepared());
  EXPECT_TRUE(dialogs->Entries().empty());
}

}  // namespace
