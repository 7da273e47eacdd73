// AddRecipient: the record it queues from the pending properties, today's date as the default,
// what it refuses and how long a queue may grow.
#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "SampleJobs.h"
#include "TestSupport.h"

namespace {

using faxbridge::TfxMode;
using faxbridge::TovWinFax;
using vcl::AnsiString;
using vcl::TMsgDlgBtn;
using vcl::TMsgDlgType;

// gtest builds a new fixture for each test. Fixing today at 14 March 2024 makes the default date a
// constant, and the recorded dialogs let a test check error boxes, or that there were none.
class AddRecipient : public ::testing::Test {
 protected:
  testing_support::FixedToday today_{2024, 3, 14};
  testing_support::RecordedDialogs dialogs_;
};

TEST_F(AddRecipient, WorkedExample) {
  TovWinFax fax(nullptr);
  testing_support::SetFirstWorkedRecipient(fax);
  ASSERT_TRUE(fax.AddRecipient());
  // Success clears what belongs to a single recipient, namely FaxNo, Attention and Company. The
  // other fields stay for the next record, as the checks further down show.
  EXPECT_EQ(fax.FaxNo(), "");
  EXPECT_EQ(fax.Attention(), "");
  EXPECT_EQ(fax.Company(), "");
  EXPECT_EQ(fax.DateToSend(), "03/14/24");
  fax.SetFaxNo("555-04-56");
  fax.SetMode(TfxMode::BFT);
  ASSERT_TRUE(fax.AddRecipient());

  TovWinFax plain(nullptr);
  plain.SetFaxNo("555-01-23");
  ASSERT_TRUE(plain.AddRecipient());

  ASSERT_EQ(fax.RecipientCount(), 2);
  EXPECT_EQ(fax.Recipients().Strings(0),
            "recipient(\"555-01-23\",\"18:30\",\"03/14/24\",\"Sales Desk\",\"Example Trading\","
            "\"Quarterly figures\",,\"DEPT-7\",\"Fax\")");
  // Attention and Company are bare commas because the first call cleared them, while time, date,
  // subject and billing code carried over.
  EXPECT_EQ(fax.Recipients().Strings(1),
            "recipient(\"555-04-56\",\"18:30\",\"03/14/24\",,,\"Quarterly figures\",,\"DEPT-7\","
            "\"BFT\")");
  EXPECT_EQ(plain.Recipients().Strings(0), "recipient(\"555-01-23\",,,,,,,,\"Fax\")");
  // 26 fixed characters plus the 9 of "555-01-23" make 35.
  EXPECT_EQ(plain.Recipients().Strings(0).size(), 35u);
  EXPECT_EQ(plain.RecipientCount(), 1);
  EXPECT_EQ(fax.TimeToSend(), "18:30");
  EXPECT_EQ(fax.Subject(), "Quarterly figures");
  EXPECT_EQ(fax.BillingCode(), "DEPT-7");
  EXPECT_EQ(fax.Mode(), TfxMode::BFT);
  EXPECT_TRUE(dialogs_->Entries().empty());
}

// Today's date is filled in only when a time is given without a date. With neither, both fields
// stay empty, and a date that was given is kept.
TEST_F(AddRecipient, DateDefault) {
  struct Case {
    const char* time;
    const char* date;
    const char* fields23;  // fields 2 and 3 of the record
    // The default is written back to the property, not just into the record.
    const char* dateAfter;
  };
  const Case cases[] = {
      {"18:30", "", "\"18:30\",\"03/14/24\"", "03/14/24"},
      {"", "12/24/25", ",\"12/24/25\"", "12/24/25"},
      {"09:00", "12/24/25", "\"09:00\",\"12/24/25\"", "12/24/25"},
      {"", "", ",", ""},
  };
  for (const Case& c : cases) {
    TovWinFax fax(nullptr);
    fax.SetFaxNo("1");
    fax.SetTimeToSend(c.time);
    fax.SetDateToSend(c.date);
    ASSERT_TRUE(fax.AddRecipient());
    // The number and the two fields under test bring two of the eight commas; the six here close
    // the third field and leave five empty ones before the mode.
    EXPECT_EQ(fax.Recipients().Strings(0),
              AnsiString("recipient(\"1\",") + c.fields23 + ",,,,,,\"Fax\")")
        << c.time << "|" << c.date;
    EXPECT_EQ(fax.DateToSend(), c.dateAfter);
  }
}

TEST_F(AddRecipient, DefaultDateCarriesOverToLaterRecords) {
  TovWinFax fax(nullptr);
  fax.SetFaxNo("1");
  fax.SetTimeToSend("18:30");
  ASSERT_TRUE(fax.AddRecipient());
  fax.SetTimeToSend("");
  // The time is empty now, but the date filled in by the first call is still in DateToSend, so the
  // second record carries a date without a time.
  fax.SetFaxNo("2");
  ASSERT_TRUE(fax.AddRecipient());
  EXPECT_EQ(fax.Recipients().Strings(1), "recipient(\"2\",,\"03/14/24\",,,,,,\"Fax\")");
}

TEST_F(AddRecipient, DefaultDateUsesTheDateSeparator) {
  vcl::SetDateSeparator(".");
  TovWinFax fax(nullptr);
  fax.SetFaxNo("1");
  // A time that is not in hours and minutes is enough: the default depends on the field being
  // non-empty, not on its form.
  fax.SetTimeToSend("8");
  ASSERT_TRUE(fax.AddRecipient());
  EXPECT_EQ(fax.DateToSend(), "03.14.24");
}

TEST_F(AddRecipient, ValuesGoBetweenTheirQuotesUnchanged) {
  TovWinFax fax(nullptr);
  // A single space counts as an assigned number; only an empty value is refused.
  fax.SetFaxNo(" ");
  fax.SetCompany("Smith, Jones (Ltd)");
  fax.SetKeywords("M\xFCller \x80\xFF");
  ASSERT_TRUE(fax.AddRecipient());
  const AnsiString record = fax.Recipients().Strings(0);
  EXPECT_EQ(record, "recipient(\" \",,,,\"Smith, Jones (Ltd)\",,\"M\xFCller \x80\xFF\",,\"Fax\")");
  // Eight separating commas outside quotes.
  int commas = 0;
  // Flipping at each double quote works because a value cannot hold one itself, so the comma in
  // "Smith, Jones (Ltd)" is not counted.
  bool quoted = false;
  for (char ch : record) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) ++commas;
  }
  EXPECT_EQ(commas, 8);
}

TEST_F(AddRecipient, DuplicatesAreKept) {
  TovWinFax fax(nullptr);
  for (int i = 0; i < 2; ++i) {
    // Set in each round, because the first success empties it and the second call would be
    // refused.
    fax.SetFaxNo("555");
    ASSERT_TRUE(fax.AddRecipient());
  }
  EXPECT_EQ(fax.Recipients().Strings(0), fax.Recipients().Strings(1));
  EXPECT_EQ(fax.RecipientCount(), 2);
}

// Each refusal: one error box with OK and help context 0, False, nothing changed.
TEST_F(AddRecipient, Refusals) {
  using Setter = void (TovWinFax::*)(const AnsiString&);
  struct Case {
    const char* name;
    Setter set;
    AnsiString value;
    const char* text;  // empty: the wording is not fixed, but it names the property
  };
  // The length is given because a plain literal would end at the NUL and leave only "A".
  const AnsiString nul("A\0B", 3);
  const Case cases[] = {
      {"FaxNo empty", &TovWinFax::SetFaxNo, "", "Fax Number not assigned."},
      {"FaxNo", &TovWinFax::SetFaxNo, "5\"5", ""},
      {"TimeToSend", &TovWinFax::SetTimeToSend, "\"", ""},
      {"DateToSend", &TovWinFax::SetDateToSend, "x\"", ""},
      {"Attention", &TovWinFax::SetAttention, "\"Bob\"", ""},
      {"Company", &TovWinFax::SetCompany, "A \"B\" C", ""},
      {"Subject", &TovWinFax::SetSubject, "say \"hi\"", ""},
      {"Keywords", &TovWinFax::SetKeywords, "\"", ""},
      {"BillingCode", &TovWinFax::SetBillingCode, "\"7", ""},
      {"Subject", &TovWinFax::SetSubject, nul, ""},
      {"FaxNo", &TovWinFax::SetFaxNo, nul, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_->Clear();
    TovWinFax fax(nullptr);
    // The other fields start out valid, so the value set by the case is the only reason to refuse.
    fax.SetFaxNo("555");
    fax.SetTimeToSend("18:30");
    fax.SetAttention("Att");
    fax.SetCompany("Co");
    (fax.*c.set)(c.value);
    // Taken after the bad value is set, so the value itself must survive the refusal. In most
    // cases a time is set without a date, so an unchanged DateToSend also shows that a refused
    // call does not leave the default date behind.
    const AnsiString before[] = {fax.FaxNo(),     fax.TimeToSend(), fax.DateToSend(),
                                 fax.Attention(), fax.Company(),    fax.Subject()};
    EXPECT_FALSE(fax.AddRecipient());
    ASSERT_EQ(dialogs_->Entries().size(), 1u);
    const auto& box = dialogs_->Entries()[0];
    EXPECT_EQ(box.type, TMsgDlgType::mtError);
    EXPECT_EQ(box.buttons, vcl::TMsgDlgButtons{TMsgDlgBtn::mbOK});
    EXPECT_EQ(box.helpContext, 0);
    if (*c.text != '\0') {
      EXPECT_EQ(box.text, c.text);
    } else {
      // Where the wording is open, the box must still name the property and say which of the two
      // characters was found.
      EXPECT_NE(box.text.find(c.name), AnsiString::npos) << box.text;
      const bool isNul = c.value.find('\0') != AnsiString::npos;
      EXPECT_NE(box.text.find(isNul ? "NUL" : "double quote"), AnsiString::npos) << box.text;
    }
    const AnsiString after[] = {fax.FaxNo(),     fax.TimeToSend(), fax.DateToSend(),
                                fax.Attention(), fax.Company(),    fax.Subject()};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    EXPECT_EQ(fax.Recipients().Count(), 0);
    EXPECT_EQ(fax.RecipientCount(), 0);
  }
}

// The check looks at eight bytes at a time: a double quote or NUL is found at every place of
// values of every length, and bytes next to them in value (0x21, 0x23, 0x01, 0xA2, 0xFF) pass.
TEST_F(AddRecipient, AQuoteOrNulIsFoundAtEveryPlace) {
  // Lengths 1 to 20 cover values shorter than one block of eight, whole blocks at 8 and 16, and
  // remainders after them. Each of the 210 places is tried with both characters.
  for (const char bad : {'"', '\0'}) {
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        SCOPED_TRACE(testing::Message() << int(bad) << " at " << at << " of " << length);
        dialogs_->Clear();
        TovWinFax fax(nullptr);
        fax.SetFaxNo("555");
        AnsiString company(length, 'x');
        company[at] = bad;
        fax.SetCompany(company);
        EXPECT_FALSE(fax.AddRecipient());
        ASSERT_EQ(dialogs_->Entries().size(), 1u);
        EXPECT_NE(dialogs_->Entries()[0].text.find(bad == '"' ? "Company contains a double quote"
                                                              : "Company contains a NUL"),
                  AnsiString::npos);
      }
    }
  }
  // The last refusal in the loop left an entry that would spoil the check for no boxes at the end.
  dialogs_->Clear();
  TovWinFax fax(nullptr);
  fax.SetFaxNo("555");
  // The length of 5 cuts the first literal off before its \x22, so no double quote gets in. The
  // value is 5 + 8 = 13 bytes, one full block and a remainder, so the harmless neighbours go
  // through both.
  fax.SetCompany(AnsiString("\x21\x23\x01\xA2\xFF\x22\x80\x7F", 5) +
                 "\x21\x23\x01\xA2\xFF\x7F\x80!");
  EXPECT_TRUE(fax.AddRecipient());
  EXPECT_TRUE(dialogs_->Entries().empty());
}

// The first call cleared FaxNo, so repeating it is refused as an unassigned number instead of
// queuing the same recipient twice.
TEST_F(AddRecipient, SecondCallWithoutANewFaxNoIsRefused) {
  TovWinFax fax(nullptr);
  fax.SetFaxNo("555");
  ASSERT_TRUE(fax.AddRecipient());
  EXPECT_FALSE(fax.AddRecipient());
  ASSERT_EQ(dialogs_->Entries().size(), 1u);
  EXPECT_EQ(dialogs_->Entries()[0].text, "Fax Number not assigned.");
  EXPECT_EQ(fax.RecipientCount(), 1);
}

TEST_F(AddRecipient, QueueHoldsAtMost65535Records) {
  TovWinFax fax(nullptr);
  for (int i = 0; i < TovWinFax::kMaxRecipients; ++i) {
    fax.SetFaxNo("1");
    ASSERT_TRUE(fax.AddRecipient());
  }
  EXPECT_EQ(fax.RecipientCount(), 65535);
  EXPECT_TRUE(dialogs_->Entries().empty());
  fax.SetFaxNo("1");
  // Gives the refused call a second pending value, which has to be intact afterwards just like
  // FaxNo.
  fax.SetAttention("A");
  EXPECT_FALSE(fax.AddRecipient());
  ASSERT_EQ(dialogs_->Entries().size(), 1u);
  EXPECT_EQ(dialogs_->Entries()[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(dialogs_->Entries()[0].buttons, vcl::TMsgDlgButtons{TMsgDlgBtn::mbOK});
  EXPECT_EQ(fax.RecipientCount(), 65535);
  EXPECT_EQ(fax.Recipients().Count(), 65535);
  EXPECT_EQ(fax.FaxNo(), "1");
  EXPECT_EQ(fax.Attention(), "A");
  // The double-quote check comes first.
  dialogs_->Clear();
  // The queue is still full, so both reasons to refuse apply at once; the box naming Subject shows
  // which check ran first.
  fax.SetSubject("\"");
  EXPECT_FALSE(fax.AddRecipient());
  EXPECT_NE(dialogs_->Entries()[0].text.find("Subject"), AnsiString::npos);
}

// Length = 26 + |FaxNo| + sum over non-empty fields 2..8 of (|value| + 2).
TEST_F(AddRecipient, RecordLengthFormula) {
  struct Case {
    std::vector<AnsiString>
        values;  // FaxNo, Time, Date, Attention, Company, Subject, Keywords, Billing
    TfxMode mode;
  };
  const Case cases[] = {
      {{"555-01-23", "", "", "", "", "", "", ""}, TfxMode::Fax},
      {{"1", "", "", "", "", "", "", ""}, TfxMode::BFT},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, TfxMode::Fax},
      {{"long number 0123456789", "", "01/01/99", "", "Co, (x)", "", " ", ""}, TfxMode::BFT},
      {{AnsiString(300, 'x'), AnsiString(1000, 'y'), "", "", "", "", "", "z"}, TfxMode::Fax},
  };
  for (const Case& c : cases) {
    TovWinFax fax(nullptr);
    fax.SetFaxNo(c.values[0]);
    fax.SetTimeToSend(c.values[1]);
    fax.SetDateToSend(c.values[2]);
    fax.SetAttention(c.values[3]);
    fax.SetCompany(c.values[4]);
    fax.SetSubject(c.values[5]);
    fax.SetKeywords(c.values[6]);
    fax.SetBillingCode(c.values[7]);
    fax.SetMode(c.mode);
    ASSERT_TRUE(fax.AddRecipient());
    const AnsiString dateUsed = fax.DateToSend();
    // The 26 are "recipient(" with 10, the closing bracket 1, the quotes around FaxNo 2, eight
    // commas, and the mode in quotes 5; Fax and BFT are equally long. A non-empty field adds its
    // own two quotes.
    size_t expected = 26 + c.values[0].size();
    for (size_t i = 1; i < 8; ++i) {
      // The date is read back after the call because the default may have filled it. In the last
      // case the empty date becomes 8 characters, giving 26 + 300 + 1002 + 10 + 3 = 1341.
      const AnsiString& v = i == 2 ? dateUsed : c.values[i];
      if (!v.empty()) expected += v.size() + 2;
    }
    const AnsiString& record = fax.Recipients().Strings(0);
    EXPECT_EQ(record.size(), expected) << record;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(record.rfind("recipient(\"", 0), 0u);
    // Both endings are six characters long, so one substr serves either mode.
    EXPECT_EQ(record.substr(record.size() - 6), c.mode == TfxMode::Fax ? "\"Fax\")" : "\"BFT\")");
  }
}

}  // namespace
