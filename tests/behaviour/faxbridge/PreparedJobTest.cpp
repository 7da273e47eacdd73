// What leaves a prepared job, its conversation and the conversation calls as they were.
#include <functional>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "SampleJobs.h"
#include "TestSupport.h"

namespace {

using faxbridge::TovWinFax;

// Prepares a job for one recipient, applies one action and checks that the job survives it: same
// conversation object, still linked, no further conversation call logged. The conversation pointer
// and the log length are taken right after PrepareFax and serve as the baseline. The refused cases
// call PrepareFax again with a quote mark in a setting and expect one error box that names it. The
// last test compares PokeCount with the pokes that a real send leaves in the transport's log.
TEST(PreparedJob, StaysAsItWas) {
  struct Case {
    const char* name;
    std::function<void(TovWinFax&)> act;
    int recipients;     // afterwards
    const char* named;  // by the one error box; null: no box
  };
  // Turns a setter into an action that also tries to prepare again and expects a refusal. The
  // setter is captured by value because the parameter is gone once this lambda has returned.
  const auto refused = [](std::function<void(TovWinFax&)> set) {
    return [set](TovWinFax& f) {
      set(f);
      EXPECT_FALSE(f.PrepareFax());
    };
  };
  const Case cases[] = {
      {"ClearRecipients", [](TovWinFax& f) { f.ClearRecipients(); }, 0, nullptr},
      {"a refused CoverPage", refused([](TovWinFax& f) { f.SetCoverPage("say \"hi\".cvp"); }), 1,
       "CoverPage"},
      {"a refused Attachment", refused([](TovWinFax& f) { f.SetAttachment("\"a\".doc"); }), 1,
       "Attachment"},
      {"a refused cover line", refused([](TovWinFax& f) {
         // This name is acceptable, so the refusal is due to the quoted text line. The message
         // counts lines from 1, not from 0.
         f.SetCoverPage("c.cvp");
         f.CoverPageText()->Add("say \"hi\"");
       }),
       1, "Line 1 of CoverPageText"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RecordedDde dde;
    TovWinFax fax(nullptr);
    testing_support::Queue(fax, {"1"});
    ASSERT_TRUE(fax.PrepareFax());
    const vcl::TDdeClientConv* conv = fax.TransmitConv();
    const auto calls = dde.recorder.log.size();
    c.act(fax);
    EXPECT_TRUE(fax.Prepared());
    EXPECT_EQ(fax.TransmitConv(), conv);
    EXPECT_TRUE(conv->Linked());
    EXPECT_EQ(dde.recorder.log.size(), calls);  // no conversation call
    EXPECT_EQ(fax.RecipientCount(), c.recipients);
    // A null name means that no box may appear, so there is no entry to look into.
    if (c.named == nullptr) {
      EXPECT_TRUE(dde.dialogs->Entries().empty());
      continue;
    }
    ASSERT_EQ(dde.dialogs->Entries().size(), 1u);
    EXPECT_EQ(dde.dialogs->Entries()[0].type, vcl::TMsgDlgType::mtError);
    EXPECT_NE(dde.dialogs->Entries()[0].text.find(c.named), vcl::AnsiString::npos)
        << dde.dialogs->Entries()[0].text;
  }
}

}  // namespace

// PokeCount says beforehand how many commands SendFax pokes, for every shape of job.
TEST(PreparedJob, PokeCountIsThePokesSendFaxMakes) {
  struct Case {
    const char* name;
    std::function<void(TovWinFax&)> set;
  };
  const Case cases[] = {
      {"one pending FaxNo", [](TovWinFax& f) { f.SetFaxNo("1"); }},
      {"queued and pending",
       [](TovWinFax& f) {
         // Numbers 1 and 2 are queued, while 3 is only set and still pending when the send begins.
         testing_support::Queue(f, {"1", "2"});
         f.SetFaxNo("3");
       }},
      {"every setting",
       [](TovWinFax& f) {
         testing_support::Queue(f, {"1"});
         f.SetAttachment("a.doc");
         f.SetCoverPage("c.cvp");
         f.CoverPageText()->Add("line");
         f.SetHighResolution(true);
         f.SetShowSendScreen(true);
         f.SetCoverPageOnly(true);
       }},
      {"a cover page without text",
       [](TovWinFax& f) {
         testing_support::Queue(f, {"1"});
         f.SetCoverPage("c.cvp");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RecordingTransport transport;
    testing_support::RecordedDialogs dialogs;
    TovWinFax fax(nullptr);
    c.set(fax);
    // Has to be read before SendFax, because sending empties the queue that the count depends on.
    const int expected = fax.PokeCount();
    EXPECT_FALSE(fax.SendFax());
    int pokes = 0;
    // The blank after the word keeps the match to poke lines; connecting and disconnecting are not
    // counted.
    for (const std::string& line : transport.log) pokes += line.starts_with("poke ") ? 1 : 0;
    EXPECT_EQ(pokes, expected);
  }
}
