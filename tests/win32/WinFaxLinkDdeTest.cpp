// The component and winfaxsim.exe in two processes over real DDEML, with the platform's real
// boxes read and pressed: what only real boxes and a second process show. The link table itself
// runs over DDEML too (tests/behaviour/faxbridge/WinFaxLinkTest.cpp, WinFaxLinkOverDdeml).
#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/win32/DdemlTestHooks.h>

#include <vcl/backend/Platform.h>

#include "BoxDriver.h"
#include "BoxTexts.h"
#include "SampleJobs.h"
#include "SimulatedWinFax.h"
#include "TestSupport.h"
#include "WinFaxSimProcess.h"

namespace {

using faxbridge::TovWinFax;
using testing_support::WinFaxSimProcess;
using namespace testing_support::transcript;
using testing_support::Queue;
using Lines = std::vector<std::string>;

using testing_support::kLinkError;
using testing_support::kPokeError;
using testing_support::Record;

using testing_support::BoxAnswer;
using testing_support::BoxDriver;
using testing_support::SeenBox;

// Each case shows real boxes, which the test reads and presses, and checks that it leaves no
// conversation open on either side.
class WinFaxLinkDde : public ::testing::Test {
 protected:
  // Runs an operation while a driver presses OK on each of `boxes` boxes; the boxes seen.
  std::vector<SeenBox> Answering(size_t boxes, const std::function<void()>& operation) {
    // The driver must be watching before the operation runs, because a modal box blocks this
    // thread until the driver's thread answers it. With `boxes` 0 an unexpected box is closed and
    // still returned, so the caller's empty() check fails instead of the test hanging.
    BoxDriver driver(std::vector<BoxAnswer>(boxes, BoxAnswer::Press("OK")));
    operation();
    return driver.Finish();
  }
  // A failed ASSERT leaves only this helper, which protects the seen[0] reads below; the calling
  // test carries on with its own checks.
  static void ExpectBox(const std::vector<SeenBox>& seen, const char* caption, const char* text) {
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, caption);
    EXPECT_EQ(seen[0].Text(), text);
    EXPECT_EQ(seen[0].ButtonCaptions(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(seen[0].problem, "");
  }

  // Stops the simulator before reading its transcript. The tests compare transcript and outbox
  // only after this call, so they see a finished run.
  void ExpectNothingOpen(WinFaxSimProcess& sim) {
    EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 0);
    EXPECT_TRUE(sim.Stop());
    EXPECT_TRUE(WinFaxSimProcess::OpenConversations(sim.Transcript()).empty());
  }
  // Fixes the date that the records carry: 2024, 3, 14 is poked as "03/14/24".
  testing_support::FixedToday today_{2024, 3, 14};
  vcl::TDialogServiceScope realBoxes_{vcl::platform::DefaultDialogService()};
};

TEST_F(WinFaxLinkDde, AFullJob) {
  WinFaxSimProcess sim;
  ASSERT_TRUE(sim.Started());
  TovWinFax fax(nullptr);
  testing_support::QueueWorkedExample(fax);
  ASSERT_EQ(fax.RecipientCount(), 2);
  fax.SetAttachment("C:\\Faxes\\Report.doc");
  fax.SetCoverPage("C:\\Faxes\\cover.cvp");
  // The \xFC escape ends at the 'l', which is not a hex digit; a letter from a to f there would be
  // taken into the escape.
  fax.CoverPageText()->Add("Dear Mr M\xFCller,");
  fax.CoverPageText()->Add("the figures follow.");
  fax.SetHighResolution(true);
  fax.SetShowSendScreen(true);

  // SendFax returns false when the job went through and true when it failed, as the refusal tests
  // expect.
  EXPECT_TRUE(Answering(0, [&] { EXPECT_FALSE(fax.SendFax()); }).empty());
  ExpectNothingOpen(sim);
  // CONTROL is opened while TRANSMIT is still open, and the job is handed over when conversation 1
  // closes, before conversation 2 does. Empty fields of a record keep their commas, as in the
  // second recipient's ,,, after the date. The cover text is entry 6 counting from 0, the index
  // read below; each of its lines ends in \r\n, the last one too.
  EXPECT_EQ(sim.Transcript(),
            (Lines{Connect(1, "TRANSMIT"),
                   Poke(1,
                        "recipient(\"555-01-23\",\"18:30\",\"03/14/24\",\"Sales Desk\","
                        "\"Example Trading\",\"Quarterly figures\",,\"DEPT-7\",\"Fax\")"),
                   Poke(1,
                        "recipient(\"555-04-56\",\"18:30\",\"03/14/24\",,,\"Quarterly "
                        "figures\",,\"DEPT-7\",\"BFT\")"),
                   Poke(1, "attach(\"C:\\Faxes\\Report.doc\")"), Poke(1, "resolution(\"HIGH\")"),
                   Poke(1, "setcoverpage(\"C:\\Faxes\\cover.cvp\")"),
                   Poke(1, "fillcoverpage(\"Dear Mr M\xFCller,\r\nthe figures follow.\r\n\")"),
                   Poke(1, "showsendscreen(\"1\")"), Connect(2, "CONTROL"), Disconnect(1),
                   HandedOver(1, "job-0001.json"), Disconnect(2)}));
  // The letter arrives as byte 0xFC, written as U+00FC.
  EXPECT_NE(sim.Transcript()[6].find("M\xC3\xBCller"), std::string::npos);
  ASSERT_EQ(sim.OutboxFiles(), (Lines{"job-0001.json"}));
  const std::string job = sim.ReadOutbox("job-0001.json");
  // The job file holds the cover text as a list of lines, without the line breaks that were poked.
  EXPECT_NE(job.find("\"cover_page_text\": [\"Dear Mr M\xC3\xBCller,\", \"the figures follow.\"]"),
            std::string::npos)
      << job;
  EXPECT_NE(job.find("\"resolution\": \"HIGH\""), std::string::npos);
  EXPECT_NE(job.find("\"show_send_screen\": true"), std::string::npos);
  // The recipients are cleared after a successful send as well as after a failed one.
  EXPECT_EQ(fax.RecipientCount(), 0);
}

// With no simulator there is no transcript to read, so only this process's side is checked for
// open conversations.
TEST_F(WinFaxLinkDde, NoServerRunning) {
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  ExpectBox(Answering(1, [&] { EXPECT_TRUE(fax.SendFax()); }), "Error", kLinkError);
  EXPECT_EQ(fax.RecipientCount(), 0);
  EXPECT_FALSE(fax.Prepared());
  EXPECT_EQ(fax.TransmitConv(), nullptr);
  EXPECT_EQ(fax.ControlConv(), nullptr);
  EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 0);
}

TEST_F(WinFaxLinkDde, Refusals) {
  struct Case {
    const char* name;
    // Counts pokes from 1 across the whole job. With one recipient, poke 1 is the record, 2 the
    // resolution, 3 the send screen and 4 SendFaxUI.
    unsigned refusePoke;
    std::initializer_list<const char*> numbers;
    bool coverPageOnly;
    Lines expected;
  };
  // These two are what a component pokes when neither high resolution nor the send screen was set.
  const std::string low = "resolution(\"LOW\")";
  const std::string screen = "showsendscreen(\"0\")";
  // A refusal ends the job at once: with poke 3 refused, records 4 and 5 are not sent. The first
  // three cases fail before CONTROL is opened; only the last has two conversations to close,
  // TRANSMIT first.
  const Case cases[] = {
      {"the first record",
       1,
       {"1"},
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1"), false), Disconnect(1),
        Discarded(1, "a poke was refused")}},
      {"the third of five records",
       3,
       {"1", "2", "3", "4", "5"},
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, Record("2")),
        Poke(1, Record("3"), false), Disconnect(1), Discarded(1, "a poke was refused")}},
      {"resolution",
       2,
       {"1"},
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, low, false), Disconnect(1),
        Discarded(1, "a poke was refused")}},
      {"SendFaxUI",
       4,
       {"1"},
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, low), Poke(1, screen),
        Connect(2, "CONTROL"), Poke(1, "SendFaxUI", false), Disconnect(1),
        Discarded(1, "a poke was refused"), Disconnect(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new simulator for each case starts the poke count and the conversation numbers again at 1.
    WinFaxSimProcess sim("--refuse-poke " + std::to_string(c.refusePoke));
    ASSERT_TRUE(sim.Started());
    TovWinFax fax(nullptr);
    Queue(fax, c.numbers);
    fax.SetCoverPageOnly(c.coverPageOnly);
    ExpectBox(Answering(1, [&] { EXPECT_TRUE(fax.SendFax()); }), "Error", kPokeError);
    EXPECT_EQ(fax.RecipientCount(), 0);
    EXPECT_EQ(fax.TransmitConv(), nullptr);
    ExpectNothingOpen(sim);
    EXPECT_EQ(sim.Transcript(), c.expected);
    // Records accepted before the refusal must not leave a partial job behind.
    EXPECT_TRUE(sim.OutboxFiles().empty());
  }
}

TEST_F(WinFaxLinkDde, ControlConnectRefused) {
  WinFaxSimProcess sim("--refuse-connect CONTROL");
  ASSERT_TRUE(sim.Started());
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  ExpectBox(Answering(1, [&] { EXPECT_TRUE(fax.SendFax()); }), "Error", kLinkError);
  ExpectNothingOpen(sim);
  const Lines seen = sim.Transcript();
  ASSERT_GE(seen.size(), 3u);
  // A refused connect still takes the next number, 2. Counting from the end keeps this check
  // independent of the pokes before it.
  EXPECT_EQ(seen[seen.size() - 3], Connect(2, "CONTROL", false));
  EXPECT_EQ(seen.back(), Discarded(1, "no CONTROL conversation open"));
}

TEST_F(WinFaxLinkDde, MacroRefused) {
  WinFaxSimProcess sim("--refuse-macro");
  ASSERT_TRUE(sim.Started());
  TovWinFax fax(nullptr);
  // The plain box of the platform, captioned with the program's title.
  ExpectBox(Answering(1, [&] { fax.ReceiveFaxNow(); }), "faxbridge_win32_tests",
            "Unable to execute ReceiveFaxNow macro.");
  ExpectNothingOpen(sim);
  // The macro needs CONTROL alone, so that is conversation 1 here, and it is closed even though
  // the macro was refused.
  EXPECT_EQ(sim.Transcript(),
            (Lines{Connect(1, "CONTROL"), Execute(1, "ReceiveFaxNow", false), Disconnect(1)}));
}

}  // namespace
