// The component against WinFax's stand-in, asserting on what the server saw: one table of
// cases against two peers (the in-process winfaxsim, and on Windows winfaxsim.exe over DDEML).
#include <cctype>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "BoxTexts.h"
#include "SampleJobs.h"
#include "SimulatedWinFax.h"
#include "TestSupport.h"
#include "WinFaxPeer.h"
#ifdef _WIN32
#include "WinFaxSimPeer.h"
#endif

namespace {

using faxbridge::TfxMode;
using faxbridge::TovWinFax;
using vcl::TMsgDlgBtn;
using vcl::TMsgDlgType;
using namespace testing_support::transcript;
using testing_support::FaxNumbersIn;
using testing_support::Queue;
using testing_support::QueueWorkedExample;
using Lines = std::vector<std::string>;

// The worked example's first recipient as poked. An empty field is left bare between its commas,
// not written as "": the gap before DEPT-7 is the empty keywords field. The date is the day that
// the tests using this text fix.
const std::string kRecord1 =
    "recipient(\"555-01-23\",\"18:30\",\"03/14/24\",\"Sales Desk\",\"Example Trading\","
    "\"Quarterly figures\",,\"DEPT-7\",\"Fax\")";
// Attention and company are both empty here, hence the three commas after the date, and the mode
// is BFT instead of Fax. Subject and billing code are the same as in the first record.
const std::string kRecord2 =
    "recipient(\"555-04-56\",\"18:30\",\"03/14/24\",,,\"Quarterly figures\",,\"DEPT-7\",\"BFT\")";
using testing_support::kLinkError;
using testing_support::kMacroError;
using testing_support::kNothing;
using testing_support::kPokeError;
using testing_support::Record;

// One dialog the operation is expected to show. ExpectOperation compares type and button only for
// a MessageDlg.
struct Box {
  vcl::TRecordingDialogService::Kind kind;
  TMsgDlgType type;
  TMsgDlgBtn button;
  std::string text;  // empty: any text
};
// Error("") accepts any wording. The refusals of bad input use it, so those cases pin the kind of
// box but not its text.
Box Error(const char* text) {
  return {vcl::TRecordingDialogService::Kind::MessageDlg, TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
          text};
}
// Nothing to fax is information, not an error, and its box carries a Yes button instead of OK.
const Box kNothingBox{vcl::TRecordingDialogService::Kind::MessageDlg, TMsgDlgType::mtInformation,
                      TMsgDlgBtn::mbYes, kNothing};
// Type and button only fill their places here, since they are not compared for a ShowMessage.
const Box kMacroMessage{vcl::TRecordingDialogService::Kind::ShowMessage, TMsgDlgType::mtCustom,
                        TMsgDlgBtn::mbOK, kMacroError};

// What the component holds after the operation. There is no field for the CONTROL conversation,
// because ExpectOperation requires it to be gone in every case.
struct State {
  int recipients;
  bool prepared;
  // Separate from prepared: after a refused poke, or with WinFax not running, PrepareFax leaves
  // prepared false and still holds the conversation.
  bool transmit;  // TransmitConv held
};

// One row of the table. Rows are initialised by position, so a field added or moved here changes
// every row in Cases().
struct Case {
  const char* name;
  bool serverRunning;
  // Reaches the peer through Start(), so it has no effect when serverRunning is false.
  winfaxsim::Faults faults;
  std::function<void(TovWinFax&)> setup;  // before the boxes are recorded
  std::function<bool(TovWinFax&)> act;    // the operation; its result
  bool result;
  // Covers setup as well as act, because only the dialogs are cleared between them. A setup that
  // calls PrepareFax() therefore puts its Connect and Poke lines first.
  Lines transcript;
  std::vector<Box> boxes;
  State state;
  size_t jobs;  // files in the outbox
};

// True means the job is prepared. When it fails, the recipients stay queued.
bool Prepare(TovWinFax& f) { return f.PrepareFax(); }
// The result runs the other way from Prepare: SendFax returns false when the job went out and true
// when it did not. In both outcomes the table expects an empty queue afterwards.
bool Send(TovWinFax& f) { return f.SendFax(); }
// ReceiveFaxNow gives no result to check, so this returns a fixed false and each receive row
// expects false. Success or failure shows in the transcript and the boxes.
bool Receive(TovWinFax& f) {
  f.ReceiveFaxNow();
  return false;
}

// Job files are numbered in the order they are handed over, so the first is 0001 whichever
// conversation it came from.
const std::string kJob1 = "job-0001.json";

// Refuses the nth poke, counted from 1 over all commands and not only recipients. With one
// recipient and default settings the pokes are record, resolution, showsendscreen, so 4 hits the
// SendFaxUI of a send.
winfaxsim::Faults RefusePoke(unsigned n) {
  winfaxsim::Faults f;
  f.refusePoke = n;
  return f;
}
// The refused attempt still takes a conversation number and appears in the transcript as a Connect
// with false.
winfaxsim::Faults RefuseConnect(const char* topic) {
  winfaxsim::Faults f;
  f.refuseConnectTopic = topic;
  return f;
}
winfaxsim::Faults RefuseMacro() {
  winfaxsim::Faults f;
  f.refuseMacro = true;
  return f;
}

// The rows for both peers. Transcripts are compared whole and in order, so a change in the order
// of the component's commands breaks many rows at once.
std::vector<Case> Cases() {
  // Resolution and send screen are poked even when nobody set them. These two are the texts for an
  // untouched component.
  const std::string resLow = "resolution(\"LOW\")";
  const std::string screen0 = "showsendscreen(\"0\")";
  return {
      {"prepare: the whole job in order",
       true,
       {},
       [](TovWinFax& f) {
         // Sets each optional part so that the row fixes the full order: recipients, attachment,
         // resolution, cover page, cover text, send screen.
         QueueWorkedExample(f);
         f.SetAttachment("C:\\Faxes\\report.doc");
         f.SetHighResolution(true);
         f.SetCoverPage("cover.cvp");
         f.CoverPageText()->Add("Dear M\xFCller,");
         // Every cover line is sent with its own CR LF, the last one too, so this empty line
         // becomes a bare CR LF between the other two.
         f.CoverPageText()->Add("");
         f.CoverPageText()->Add("figures attached.");
         f.SetShowSendScreen(true);
       },
       Prepare,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, kRecord1), Poke(1, kRecord2),
        Poke(1, "attach(\"C:\\Faxes\\report.doc\")"), Poke(1, "resolution(\"HIGH\")"),
        Poke(1, "setcoverpage(\"cover.cvp\")"),
        Poke(1, "fillcoverpage(\"Dear M\xFCller,\r\n\r\nfigures attached.\r\n\")"),
        Poke(1, "showsendscreen(\"1\")")},
       {},
       {2, true, true},
       0},
      {"prepare: a pending FaxNo is queued and poked",
       true,
       {},
       [](TovWinFax& f) { f.SetFaxNo("555"); },
       Prepare,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("555")), Poke(1, resLow), Poke(1, screen0)},
       {},
       {1, true, true},
       0},
      {"prepare: nothing queued",
       true,
       {},
       [](TovWinFax&) {},
       Prepare,
       false,
       {},
       {kNothingBox},
       {0, false, false},
       0},
      {"prepare: cover text without a cover page is not sent",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // These quotes would get the job refused if a cover page were set. Without one the text
         // is neither checked nor sent, so no box appears.
         f.CoverPageText()->Add("has \"quotes\" but is not looked at");
       },
       Prepare,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0)},
       {},
       {1, true, true},
       0},
      {"prepare: a cover page without text",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // With no text lines there is no fillcoverpage at all, not one with an empty argument.
         f.SetCoverPage("c.cvp");
       },
       Prepare,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow),
        Poke(1, "setcoverpage(\"c.cvp\")"), Poke(1, screen0)},
       {},
       {1, true, true},
       0},
      {"prepare: a cover line with a double quote is refused before anything",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         f.SetCoverPage("c.cvp");
         f.CoverPageText()->Add("ok");
         // The bad line comes second, so checking only the first would miss it. The check has to
         // come before the connect: the transcript is empty and no conversation is held.
         f.CoverPageText()->Add("say \"hi\"");
       },
       Prepare,
       false,
       {},
       {Error("")},
       {1, false, false},
       0},
      {"prepare: an attachment with a NUL is refused",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // The explicit length keeps the NUL and the b after it. Built from the bare literal, the
         // string would end at "a" and be valid.
         f.SetAttachment(std::string("a\0b", 3));
       },
       Prepare,
       false,
       {},
       {Error("")},
       {1, false, false},
       0},
      {"prepare: a pending recipient refused, the queue goes on",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         f.SetFaxNo("2");
         // The subject is set after "1" is queued, so it spoils only the pending "2". That one is
         // dropped with an error box, and the preparation still succeeds with one recipient.
         f.SetSubject("\"");
       },
       Prepare,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0)},
       {Error("")},
       {1, true, true},
       0},
      {"prepare: the third of five records refused",
       true,
       RefusePoke(3),
       [](TovWinFax& f) {
         // The refusal stops the run: 4 and 5 are never poked, nor is the resolution. All five
         // stay queued and the conversation stays open.
         Queue(f, {"1", "2", "3", "4", "5"});
       },
       Prepare,
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, Record("2")),
        Poke(1, Record("3"), false)},
       {Error(kPokeError)},
       {5, false, true},
       0},
      {"prepare: setcoverpage refused, no fill follows",
       true,
       RefusePoke(3),
       [](TovWinFax& f) {
         Queue(f, {"1"});
         f.SetCoverPage("c.cvp");
         // The text is there so that a fillcoverpage would follow if the refusal were ignored. The
         // third poke is setcoverpage, after the record and the resolution.
         f.CoverPageText()->Add("line");
       },
       Prepare,
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow),
        Poke(1, "setcoverpage(\"c.cvp\")", false)},
       {Error(kPokeError)},
       {1, false, true},
       0},
      {"prepare: WinFax not running",
       false,
       {},
       [](TovWinFax& f) { Queue(f, {"1"}); },
       Prepare,
       false,
       {},
       {Error(kLinkError)},
       {1, false, true},
       0},
      {"prepare twice: the first conversation ends, the queue goes again",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // Leaves conversation 1 open. The second PrepareFax must end it before connecting again,
         // and the job on it is discarded because no CONTROL conversation is open. The queue
         // survives, so "1" is poked again on conversation 2.
         f.PrepareFax();
       },
       Prepare,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Disconnect(1), Discarded(1, "no CONTROL conversation open"), Connect(2, "TRANSMIT"),
        Poke(2, Record("1")), Poke(2, resLow), Poke(2, screen0)},
       {},
       {1, true, true},
       0},
      {"send: prepares, opens CONTROL, hands the job over",
       true,
       {},
       [](TovWinFax& f) {
         // The order at the end is what hands the job over: CONTROL opens first, then TRANSMIT
         // ends, then CONTROL ends. Ending TRANSMIT before CONTROL opens would discard the job.
         Queue(f, {"1", "2"});
       },
       Send,
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, Record("2")), Poke(1, resLow),
        Poke(1, screen0), Connect(2, "CONTROL"), Disconnect(1), HandedOver(1, kJob1),
        Disconnect(2)},
       {},
       {0, false, false},
       1},
      {"send: cover page only pokes SendFaxUI last",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // SendFaxUI goes to the TRANSMIT conversation, but only after CONTROL is open.
         f.SetCoverPageOnly(true);
       },
       Send,
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Connect(2, "CONTROL"), Poke(1, "SendFaxUI"), Disconnect(1), HandedOver(1, kJob1),
        Disconnect(2)},
       {},
       {0, false, false},
       1},
      {"send: a prepared job is sent as prepared",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         f.PrepareFax();
         // Queued after the job was prepared, so it is not poked. It is still cleared with the
         // rest of the queue when the send finishes, which is why no recipients remain.
         Queue(f, {"late"});
       },
       Send,
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Connect(2, "CONTROL"), Disconnect(1), HandedOver(1, kJob1), Disconnect(2)},
       {},
       {0, false, false},
       1},
      {"send: nothing to fax",
       true,
       {},
       [](TovWinFax&) {},
       Send,
       true,
       {},
       {kNothingBox},
       {0, false, false},
       0},
      {"send: nothing to fax ends a conversation a failed preparation left",
       true,
       RefusePoke(1),
       [](TovWinFax& f) {
         Queue(f, {"1"});
         f.PrepareFax();
         // The refused first poke left conversation 1 open with nothing prepared. With the queue
         // now empty, SendFax has nothing to fax but must still end that conversation.
         f.ClearRecipients();
       },
       Send,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1"), false), Disconnect(1),
        Discarded(1, "a poke was refused")},
       {kNothingBox},
       {0, false, false},
       0},
      {"send: WinFax not running",
       false,
       {},
       [](TovWinFax& f) { Queue(f, {"1"}); },
       Send,
       true,
       {},
       {Error(kLinkError)},
       {0, false, false},
       0},
      {"send: the CONTROL connect refused",
       true,
       RefuseConnect("CONTROL"),
       [](TovWinFax& f) { Queue(f, {"1"}); },
       Send,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Connect(2, "CONTROL", false), Disconnect(1), Discarded(1, "no CONTROL conversation open")},
       {Error(kLinkError)},
       {0, false, false},
       0},
      {"send: SendFaxUI refused",
       true,
       RefusePoke(4),
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // Makes SendFaxUI the fourth poke, the one refused. CONTROL is already open by then, so
         // the job is discarded for the refused poke and not for a lack of CONTROL.
         f.SetCoverPageOnly(true);
       },
       Send,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Connect(2, "CONTROL"), Poke(1, "SendFaxUI", false), Disconnect(1),
        Discarded(1, "a poke was refused"), Disconnect(2)},
       {Error(kPokeError)},
       {0, false, false},
       0},
      {"send twice: the second finds nothing",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // This send succeeds and empties the queue, so the one under test finds nothing. The
         // single file in the outbox comes from here.
         f.SendFax();
       },
       Send,
       true,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Connect(2, "CONTROL"), Disconnect(1), HandedOver(1, kJob1), Disconnect(2)},
       {kNothingBox},
       {0, false, false},
       1},
      {"receive: the macro on a CONTROL conversation of its own",
       true,
       {},
       [](TovWinFax&) {},
       Receive,
       false,
       {Connect(1, "CONTROL"), Execute(1, "ReceiveFaxNow"), Disconnect(1)},
       {},
       {0, false, false},
       0},
      {"receive: the macro refused",
       true,
       RefuseMacro(),
       [](TovWinFax&) {},
       Receive,
       false,
       {Connect(1, "CONTROL"), Execute(1, "ReceiveFaxNow", false), Disconnect(1)},
       {kMacroMessage},
       {0, false, false},
       0},
      {"receive: WinFax not running",
       false,
       {},
       [](TovWinFax&) {},
       Receive,
       false,
       {},
       {Error(kLinkError)},
       {0, false, false},
       0},
      {"receive: between prepare and send, the job stays",
       true,
       {},
       [](TovWinFax& f) {
         Queue(f, {"1"});
         // Leaves the job on conversation 1. Receiving opens and closes a CONTROL conversation of
         // its own, and since TRANSMIT does not end meanwhile, the job is neither handed over nor
         // discarded.
         f.PrepareFax();
       },
       Receive,
       false,
       {Connect(1, "TRANSMIT"), Poke(1, Record("1")), Poke(1, resLow), Poke(1, screen0),
        Connect(2, "CONTROL"), Execute(2, "ReceiveFaxNow"), Disconnect(2)},
       {},
       {1, true, true},
       0},
  };
}

// One case against one peer: what the operation returns, what the peer saw, the boxes shown and
// the state the component is left in.
void ExpectOperation(const Case& c, testing_support::WinFaxPeer& winfax) {
  // Fixes the day before the component exists, to match the 03/14/24 in the expected records.
  testing_support::FixedToday today(2024, 3, 14);
  if (c.serverRunning) {
    ASSERT_TRUE(winfax.Start(c.faults));
  }
  testing_support::RecordedDialogs dialogs;
  // Declared after the dialogs and destroyed before them, while the caller's peer still exists.
  // Rows that end with a conversation held need this, as the destructor ends it.
  TovWinFax fax(nullptr);
  c.setup(fax);
  // Drops boxes shown by setup, such as the poke error of a preparation that was meant to fail.
  // The transcript is kept.
  dialogs->Clear();

  EXPECT_EQ(c.act(fax), c.result);

  // Read while the component is still alive, so a conversation it still holds has no Disconnect
  // line here.
  EXPECT_EQ(winfax.Transcript(), c.transcript);
  // Must stop the test on a mismatch, since the loop indexes Entries() by the expected count.
  ASSERT_EQ(dialogs->Entries().size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    const auto& seen = dialogs->Entries()[i];
    EXPECT_EQ(seen.kind, c.boxes[i].kind) << i;
    if (c.boxes[i].kind == vcl::TRecordingDialogService::Kind::MessageDlg) {
      EXPECT_EQ(seen.type, c.boxes[i].type) << i;
      // Compared as a whole set, so an extra button fails too.
      EXPECT_EQ(seen.buttons, vcl::TMsgDlgButtons{c.boxes[i].button}) << i;
      EXPECT_EQ(seen.helpContext, 0);
    }
    if (!c.boxes[i].text.empty()) {
      EXPECT_EQ(seen.text, c.boxes[i].text) << i;
    }
  }
  EXPECT_EQ(fax.RecipientCount(), c.state.recipients);
  // The count property and the list itself have to agree.
  EXPECT_EQ(fax.Recipients().Count(), c.state.recipients);
  EXPECT_EQ(fax.Prepared(), c.state.prepared);
  EXPECT_EQ(fax.TransmitConv() != nullptr, c.state.transmit);
  EXPECT_EQ(fax.ControlConv(), nullptr);
  EXPECT_EQ(winfax.OutboxFiles().size(), c.jobs);
}

// A case is shown by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// GoogleTest accepts only letters, digits and underscores in these names, so "send: nothing to
// fax" becomes send__nothing_to_fax. Case names must therefore differ in more than punctuation, as
// duplicates are rejected.
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  std::string name;
  for (char ch : std::string(param.param.name))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

// The table against the in-process winfaxsim, on every platform.
class WinFaxLink : public ::testing::TestWithParam<Case> {};

// A new peer for each case, which the rows rely on: they count conversations and job files from 1.
TEST_P(WinFaxLink, Operation) {
  testing_support::InProcessPeer winfax;
  ExpectOperation(GetParam(), winfax);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinFaxLink, ::testing::ValuesIn(Cases()), CaseName);

#ifdef _WIN32
// The same table against winfaxsim.exe, a process of its own, over the platform's DDEML.
class WinFaxLinkOverDdeml : public ::testing::TestWithParam<Case> {};

TEST_P(WinFaxLinkOverDdeml, Operation) {
  testing_support::WinFaxSimPeer winfax;
  ExpectOperation(GetParam(), winfax);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinFaxLinkOverDdeml, ::testing::ValuesIn(Cases()), CaseName);
#endif

// Checks the contents of the job file, where the table checks only the number of files. Commands
// are listed as poked, followed by the values read out of them.
TEST(WinFaxLinkJob, TheHandedOverJobHoldsEverySetting) {
  testing_support::FixedToday today(2024, 3, 14);
  testing_support::SimulatedWinFax winfax;
  winfax.Start();
  testing_support::RecordedDialogs dialogs;
  TovWinFax fax(nullptr);
  QueueWorkedExample(fax);
  fax.SetAttachment("a.doc");
  fax.SetCoverPage("c.cvp");
  fax.CoverPageText()->Add("Hello");
  // One byte, FC, for the u-umlaut in the component; the JSON holds it as UTF-8, C3 BC.
  fax.CoverPageText()->Add("M\xFCller");
  fax.SetHighResolution(true);
  ASSERT_FALSE(fax.SendFax());
  ASSERT_EQ(winfax.OutboxFiles(), (Lines{kJob1}));
  // The cover text appears twice: inside its command as one string with escaped CR LF, and in
  // cover_page_text split into lines without them.
  EXPECT_EQ(winfax.ReadOutbox(kJob1),
            "{\n  \"commands\": [\n"
            "    " +
                Quote(kRecord1) +
                ",\n"
                "    " +
                Quote(kRecord2) +
                ",\n"
                "    \"attach(\\\"a.doc\\\")\",\n"
                "    \"resolution(\\\"HIGH\\\")\",\n"
                "    \"setcoverpage(\\\"c.cvp\\\")\",\n"
                "    \"fillcoverpage(\\\"Hello\\r\\nM\xC3\xBCller\\r\\n\\\")\",\n"
                "    \"showsendscreen(\\\"0\\\")\"\n"
                "  ],\n"
                "  \"recipients\": [\n"
                "    {\"fax_no\": \"555-01-23\", \"time_to_send\": \"18:30\", \"date_to_send\": "
                "\"03/14/24\", \"attention\": \"Sales Desk\", \"company\": \"Example Trading\", "
                "\"subject\": \"Quarterly figures\", \"keywords\": \"\", \"billing_code\": "
                "\"DEPT-7\", \"mode\": \"Fax\"},\n"
                "    {\"fax_no\": \"555-04-56\", \"time_to_send\": \"18:30\", \"date_to_send\": "
                "\"03/14/24\", \"attention\": \"\", \"company\": \"\", \"subject\": \"Quarterly "
                "figures\", \"keywords\": \"\", \"billing_code\": \"DEPT-7\", \"mode\": \"BFT\"}\n"
                "  ],\n"
                "  \"attachment\": \"a.doc\",\n"
                "  \"resolution\": \"HIGH\",\n"
                "  \"cover_page\": \"c.cvp\",\n"
                "  \"cover_page_text\": [\"Hello\", \"M\xC3\xBCller\"],\n"
                "  \"show_send_screen\": false,\n"
                "  \"cover_page_only\": false\n"
                "}\n");
}

TEST(WinFaxLinkJob, DestroyingAPreparedComponentDiscardsItsJob) {
  testing_support::SimulatedWinFax winfax;
  winfax.Start();
  testing_support::RecordedDialogs dialogs;
  {
    vcl::TComponent owner(nullptr);
    // Deleted by its owner at the end of the block, with the job prepared but not sent.
    auto* fax = new TovWinFax(&owner);
    Queue(*fax, {"1"});
    ASSERT_TRUE(fax->PrepareFax());
  }
  const Lines seen = winfax.Transcript();
  // Guards the two indexed reads from the end below.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], Disconnect(1));
  EXPECT_EQ(seen.back(), Discarded(1, "no CONTROL conversation open"));
  EXPECT_TRUE(winfax.OutboxFiles().empty());
  EXPECT_TRUE(dialogs->Entries().empty());
}

// Each component keeps its own conversation and queue, so sending one must not disturb the other's
// prepared job.
TEST(WinFaxLinkJob, TwoComponentsWithJobsPreparedAtOnce) {
  testing_support::SimulatedWinFax winfax;
  winfax.Start();
  testing_support::RecordedDialogs dialogs;
  TovWinFax first(nullptr), second(nullptr);
  Queue(first, {"11", "12"});
  Queue(second, {"21"});
  ASSERT_TRUE(first.PrepareFax());
  ASSERT_TRUE(second.PrepareFax());
  // Sent first although prepared second, so its job becomes job-0001.json. Numbers follow the
  // hand-over, not the preparation.
  EXPECT_FALSE(second.SendFax());
  EXPECT_TRUE(first.Prepared());
  EXPECT_FALSE(first.SendFax());
  ASSERT_EQ(winfax.OutboxFiles(), (Lines{"job-0001.json", "job-0002.json"}));
  EXPECT_EQ(FaxNumbersIn(winfax.ReadOutbox("job-0001.json")), (Lines{"21"}));  // the second's
  EXPECT_EQ(FaxNumbersIn(winfax.ReadOutbox("job-0002.json")), (Lines{"11", "12"}));
  EXPECT_TRUE(dialogs->Entries().empty());
}

// Called directly, with no preparation and so no TRANSMIT conversation: the result is false with
// the usual poke error box, not an exception.
TEST(WinFaxLinkJob, PokeTheDataWithoutAConversation) {
  testing_support::RecordedDialogs dialogs;
  TovWinFax fax(nullptr);
  EXPECT_FALSE(fax.PokeTheData("resolution(\"LOW\")"));
  ASSERT_EQ(dialogs->Entries().size(), 1u);
  EXPECT_EQ(dialogs->Entries()[0].text, kPokeError);
}

// An exception from the transport must reach the caller, but only after both conversations are
// released and the queue and prepared flag are reset.
TEST(WinFaxLinkJob, SendFaxCleansUpWhenThePlatformThrows) {
  testing_support::RecordedDde dde;
  dde.transport.throwOn = {"poke"};
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  EXPECT_THROW(fax.SendFax(), vcl::Exception);
  EXPECT_EQ(fax.TransmitConv(), nullptr);
  EXPECT_EQ(fax.ControlConv(), nullptr);
  EXPECT_EQ(fax.RecipientCount(), 0);
  EXPECT_FALSE(fax.Prepared());
  // The conversation was ended at the transport too, not merely forgotten by the component.
  EXPECT_EQ(dde.transport.log.back(), "disconnect");
}

TEST(WinFaxLinkJob, ALongCoverTextIsSentWhole) {
  testing_support::SimulatedWinFax winfax;
  winfax.Start();
  testing_support::RecordedDialogs dialogs;
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  fax.SetCoverPage("c.cvp");
  // 65537 lines is one more than 16 bits can count from zero. At three bytes a line the text is
  // 196611 bytes, so a 16-bit length would cut it as well.
  for (int i = 0; i < 65537; ++i) fax.CoverPageText()->Add("x");
  ASSERT_TRUE(fax.PrepareFax());
  std::string expected = "fillcoverpage(\"";
  for (int i = 0; i < 65537; ++i) expected += "x\r\n";
  expected += "\")";
  const Lines seen = winfax.Transcript();
  // Second from the end, because showsendscreen is poked last.
  EXPECT_EQ(seen[seen.size() - 2], Poke(1, expected));
}

}  // namespace
