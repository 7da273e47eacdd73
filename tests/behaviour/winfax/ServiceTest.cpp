// The protocol core's rules: command syntax, topics and items, the job's structure, the form of
// data on the wire, and when a job is handed over.
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <vcl/DdeMan.h>
#include <winfax/Command.h>
#include <winfax/Json.h>
#include <winfax/Service.h>
#include <winfax/WireText.h>
#include <winfaxsim/InProcessWinFax.h>

#include "SimulatedWinFax.h"

namespace {

using namespace testing_support::transcript;
using Texts = std::vector<std::string>;

TEST(WinFaxServiceCommands, Syntax) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"recipient(\"555\",,,,,,,,\"Fax\")", true},
      {"recipient(\"555\",\"18:30\",\"03/14/24\",\"A, (B)\",\"C\",\"D\",\"E\",\"F\",\"BFT\")",
       true},
      {"recipient(\"555\",,,,,,,,\"fax\")", false},
      {"recipient(\"555\",,,,,,,\"Fax\")", false},
      {"recipient(\"555\",,,,,,,,,\"Fax\")", false},
      {"recipient(\"555\",,,,,,,,\"Fax\") ", false},
      {"recipient(555,,,,,,,,\"Fax\")", false},
      {"recipient(\"5\"5\",,,,,,,,\"Fax\")", false},
      // Syntax alone: the job's structure decides about these, not the answer to the poke.
      {"recipient(,,,,,,,,\"Fax\")", true},
      {"recipient(\"\",\"\",,,,,,,\"Fax\")", true},
      {"attach(\"\")", true},
      {"setcoverpage(\"\")", true},
      {"fillcoverpage(\"\")", true},
      {"attach(\"C:\\x.doc\")", true},
      {"attach(\"a\"b\")", false},
      {"attach()", false},
      {"setcoverpage(\"c.cvp\")", true},
      {"fillcoverpage(\"A\r\nB\r\n\")", true},
      {"resolution(\"HIGH\")", true},
      {"resolution(\"LOW\")", true},
      {"resolution(\"MEDIUM\")", false},
      {"showsendscreen(\"1\")", true},
      {"showsendscreen(\"2\")", false},
      {"SendFaxUI", true},
      {"SendFaxUI()", false},
      {"ReceiveFaxNow", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(winfax::ParseCommand(c.text).has_value(), c.valid) << c.text;
}

TEST(WinFaxServiceRules, TopicsItemsAndMacro) {
  std::ostringstream out;
  winfax::Service sim(out, {});
  EXPECT_FALSE(sim.Connect(1, 1, "FAXMNG32", "OTHER"));
  EXPECT_TRUE(sim.Connect(2, 1, "FAXMNG32", "transmit"));
  EXPECT_TRUE(sim.Connect(3, 1, "FAXMNG32", "CONTROL"));
  EXPECT_FALSE(sim.Poke(2, "other", "SendFaxUI"));
  EXPECT_FALSE(sim.Poke(3, "sendfax", "SendFaxUI"));  // commands go to TRANSMIT
  EXPECT_FALSE(sim.Execute(2, "ReceiveFaxNow"));      // the macro goes to CONTROL
  EXPECT_FALSE(sim.Execute(3, "SendFaxUI"));
  EXPECT_TRUE(sim.Execute(3, "ReceiveFaxNow"));
  EXPECT_FALSE(sim.Poke(9, "sendfax", "SendFaxUI"));  // no such conversation
}

// A macro handler's answer: now, or later through a front end that holds the client; the
// transcript records the execute once, with its outcome, when it is decided.
TEST(WinFaxServiceRules, AMacroIsDecidedNowOrLater) {
  const struct {
    winfax::MacroAnswer answer;
    std::optional<bool> now;  // what the holding front end is told at once
    bool plain;               // what a front end that cannot hold is told
  } cases[] = {
      {winfax::MacroAnswer::Accepted, true, true},
      {winfax::MacroAnswer::Refused, false, false},
      {winfax::MacroAnswer::Later, std::nullopt, false},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    winfax::Service sim(out, {});
    std::vector<winfax::ConvId> asked;
    sim.SetMacroHandler([&](winfax::ConvId conv, const std::string& macro) {
      EXPECT_EQ(macro, "ReceiveFaxNow");
      asked.push_back(conv);
      return c.answer;
    });
    sim.Connect(3, 1, "FAXMNG32", "CONTROL");
    EXPECT_EQ(sim.ExecuteWireTextOrLater(3, std::string("ReceiveFaxNow\0", 14)), c.now);
    EXPECT_EQ(out.str().find("\"event\":\"execute\"") != std::string::npos, c.now.has_value())
        << out.str();
    if (!c.now) {
      sim.MacroDecided(3, "ReceiveFaxNow", true);
      EXPECT_NE(out.str().find("\"accepted\":true"), std::string::npos) << out.str();
    }
    EXPECT_EQ(sim.Execute(3, "ReceiveFaxNow"), c.plain);
    EXPECT_EQ(asked, (std::vector<winfax::ConvId>{3, 3}));
  }
}

// A job is handed over only when its TRANSMIT conversation ends while a CONTROL conversation of
// the same client is open; the CONTROL conversation of another client does not count.
TEST(WinFaxServiceRules, HandOverNeedsTheSameClientsControl) {
  struct Case {
    const char* name;
    winfax::ClientId controlClient;  // 0: no CONTROL conversation
    bool refusedPoke;
    bool handedOver;
  };
  const Case cases[] = {
      {"same client", 1, false, true},
      {"another client's CONTROL", 2, false, false},
      {"no CONTROL", 0, false, false},
      {"a refused poke", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    winfax::Service sim(out, std::filesystem::temp_directory_path() / "faxbridge-sim-rules");
    sim.Connect(1, 1, "FAXMNG32", "TRANSMIT");
    sim.Poke(1, "sendfax", "recipient(\"1\",,,,,,,,\"Fax\")");
    if (c.refusedPoke) sim.Poke(1, "sendfax", "bogus");
    sim.Poke(1, "sendfax", "resolution(\"LOW\")");
    sim.Poke(1, "sendfax", "showsendscreen(\"0\")");
    if (c.controlClient != 0) sim.Connect(2, c.controlClient, "FAXMNG32", "CONTROL");
    sim.Disconnect(1);
    EXPECT_EQ(sim.JobsHandedOver(), c.handedOver ? 1u : 0u);
    if (c.controlClient != 0) sim.Disconnect(2);
    EXPECT_EQ(sim.OpenConversations(), 0u);
    std::filesystem::remove_all(sim.JobOutbox().Folder());
  }
}

// The job check looks at a job at its showsendscreen poke, before the poke is answered: a reason
// refuses the poke and discards the job; a change it makes is what is handed over; a job it
// passed that is not handed over is told to its owner.
TEST(WinFaxServiceRules, TheJobCheckAnswersTheSettingsLastPokeAndIsToldOfWhatIsNotHandedOver) {
  struct Case {
    const char* name;
    std::string reason;  // what the check says
    bool throws;
    bool control;  // a CONTROL conversation open when the job ends
    bool handedOver;
    bool dropped;
  };
  const Case cases[] = {
      {"passed", "", false, true, true, false},
      {"refused", "the attachment is missing", false, true, false, false},
      {"a check that throws", "cannot look", true, true, false, false},
      {"passed, then no CONTROL", "", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    winfax::Service sim(out, {});
    std::vector<std::string> taken;
    int checks = 0, drops = 0;
    sim.SetJobHandler([&](const winfax::FaxJob& job) {
      taken.push_back(job.attachment.value_or(""));
      return std::string("kept");
    });
    sim.SetJobCheck(
        [&](winfax::FaxJob& job) {
          ++checks;
          EXPECT_EQ(job.recipients.size(), 1u);
          if (c.throws) throw std::runtime_error(c.reason);
          job.attachment = "copy";
          return c.reason;
        },
        [&](const winfax::FaxJob& job) {
          ++drops;
          EXPECT_EQ(job.attachment, "copy");
        });
    sim.Connect(1, 1, "FAXMNG32", "TRANSMIT");
    EXPECT_TRUE(sim.Poke(1, "sendfax", "recipient(\"1\",,,,,,,,\"Fax\")"));
    EXPECT_TRUE(sim.Poke(1, "sendfax", "attach(\"a.ps\")"));
    EXPECT_TRUE(sim.Poke(1, "sendfax", "resolution(\"LOW\")"));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(sim.Poke(1, "sendfax", "showsendscreen(\"0\")"), c.reason.empty());
    EXPECT_EQ(checks, 1);
    if (c.control) sim.Connect(2, 1, "FAXMNG32", "CONTROL");
    sim.Disconnect(1);
    EXPECT_EQ(taken, c.handedOver ? std::vector<std::string>{"copy"} : std::vector<std::string>{});
    EXPECT_EQ(drops, c.dropped ? 1 : 0);
    if (!c.reason.empty()) {
      EXPECT_NE(out.str().find(c.reason), std::string::npos) << out.str();
    }
  }
}

// The job's structure as faxbridge builds it. Every poke is answered by its syntax alone; a job
// that breaks the structure is discarded with its reason and never reaches the outbox.
const std::string kRecord = "recipient(\"1\",,,,,,,,\"Fax\")";
const std::string kLow = "resolution(\"LOW\")";
const std::string kScreen = "showsendscreen(\"0\")";
const std::string kCover = "setcoverpage(\"c.cvp\")";
const std::string kFill = "fillcoverpage(\"A\r\n\")";
const std::string kAttach = "attach(\"a.doc\")";

// A record of fax number 1 by fax with field `n` (2 to 8) set to `value` as written, quotes and
// all.
std::string RecordWithField(int n, const std::string& value) {
  std::string record = "recipient(\"1\"";
  for (int field = 2; field <= 8; ++field) record += "," + (field == n ? value : "");
  return record + ",\"Fax\")";
}

struct JobCase {
  std::string name;
  Texts pokes;
  std::string reason;   // empty: handed over
  bool control = true;  // the client's CONTROL conversation is open when TRANSMIT ends
};

std::vector<JobCase> JobCases() {
  std::vector<JobCase> cases = {
      {"the least job", {kRecord, kLow, kScreen}, ""},
      {"every command",
       {"recipient(\"555\",\"18:30\",\"03/14/24\",\"A\",\"B\",\"C\",\"D\",\"E\",\"BFT\")", kRecord,
        kAttach, "resolution(\"HIGH\")", kCover, "fillcoverpage(\"A\r\n\r\nB\r\n\")",
        "showsendscreen(\"1\")", "SendFaxUI"},
       ""},
      {"a cover page without text", {kRecord, kLow, kCover, kScreen}, ""},
      {"a cover text of one empty line",
       {kRecord, kLow, kCover, "fillcoverpage(\"\r\n\")", kScreen},
       ""},
      {"a date without a time", {RecordWithField(3, "\"03/14/24\""), kLow, kScreen}, ""},
      {"a record without a fax number",
       {"recipient(,,,,,,,,\"Fax\")", kLow, kScreen},
       "recipient: no fax number"},
      {"a record with an empty quoted fax number",
       {"recipient(\"\",,,,,,,,\"Fax\")", kLow, kScreen},
       "recipient: no fax number"},
      {"a time without a date",
       {RecordWithField(2, "\"18:30\""), kLow, kScreen},
       "recipient: a time without a date"},
      {"a record after the settings",
       {kRecord, kLow, kRecord, kScreen},
       "recipient after resolution"},
      {"attach after resolution", {kRecord, kLow, kAttach, kScreen}, "attach after resolution"},
      {"resolution after setcoverpage",
       {kRecord, kCover, kLow, kScreen},
       "resolution after setcoverpage"},
      {"setcoverpage after showsendscreen",
       {kRecord, kLow, kScreen, kCover},
       "setcoverpage after showsendscreen"},
      {"fillcoverpage after showsendscreen",
       {kRecord, kLow, kCover, kScreen, kFill},
       "fillcoverpage after showsendscreen"},
      {"fillcoverpage without setcoverpage",
       {kRecord, kLow, kFill, kScreen},
       "fillcoverpage without setcoverpage"},
      {"a second attach", {kRecord, kAttach, kAttach, kLow, kScreen}, "a second attach"},
      {"a second resolution", {kRecord, kLow, kLow, kScreen}, "a second resolution"},
      {"a second setcoverpage", {kRecord, kLow, kCover, kCover, kScreen}, "a second setcoverpage"},
      {"a second fillcoverpage",
       {kRecord, kLow, kCover, kFill, kFill, kScreen},
       "a second fillcoverpage"},
      {"a second showsendscreen", {kRecord, kLow, kScreen, kScreen}, "a second showsendscreen"},
      {"a second SendFaxUI",
       {kRecord, kLow, kScreen, "SendFaxUI", "SendFaxUI"},
       "a second SendFaxUI"},
      {"SendFaxUI before showsendscreen",
       {kRecord, kLow, "SendFaxUI", kScreen},
       "showsendscreen after SendFaxUI"},
      {"a record after SendFaxUI",
       {kRecord, kLow, kScreen, "SendFaxUI", kRecord},
       "recipient after SendFaxUI"},
      {"attach(\"\")", {kRecord, "attach(\"\")", kLow, kScreen}, "attach: no file name"},
      {"setcoverpage(\"\")",
       {kRecord, kLow, "setcoverpage(\"\")", kScreen},
       "setcoverpage: no file name"},
      {"fillcoverpage(\"\")",
       {kRecord, kLow, kCover, "fillcoverpage(\"\")", kScreen},
       "fillcoverpage: text not ending in CR LF"},
      {"a cover text whose last line has no CR LF",
       {kRecord, kLow, kCover, "fillcoverpage(\"A\r\nB\")", kScreen},
       "fillcoverpage: text not ending in CR LF"},
      {"no recipients", {kLow, kScreen}, "no recipients"},
      {"no resolution", {kRecord, kScreen}, "no resolution"},
      {"no showsendscreen", {kRecord, kLow}, "no showsendscreen"},
      {"the first fault is the reason",
       {"recipient(,,,,,,,,\"Fax\")", kLow, kLow},
       "recipient: no fax number"},
      {"a refused poke comes first", {kRecord, "bogus", kLow, kLow}, "a poke was refused"},
      {"a fault comes before what is missing",
       {kRecord, kRecord, kLow, kRecord},
       "recipient after resolution",
       false},
      {"what is missing comes before no CONTROL", {kRecord, kLow}, "no showsendscreen", false},
      {"a whole job without CONTROL",
       {kRecord, kLow, kScreen},
       "no CONTROL conversation open",
       false},
  };
  for (int field = 2; field <= 8; ++field) {
    const std::string name = winfax::kRecipientFieldNames[field - 1];
    cases.push_back({"\"\" as " + name,
                     {RecordWithField(field, "\"\""), kLow, kScreen},
                     "recipient: an empty quoted " + name});
  }
  return cases;
}

// Pokes a job on a TRANSMIT conversation, then ends it while the CONTROL conversation of the
// same client is open (or none is).
class PokedJob {
 public:
  PokedJob(const Texts& pokes, bool control) {
    winfax_.Start();
    vcl::TDdeClientConv transmit(nullptr), controlConv(nullptr);
    transmit.SetLink("FAXMNG32", "TRANSMIT");
    for (const std::string& text : pokes) answers.push_back(transmit.PokeData("sendfax", text));
    if (control) controlConv.SetLink("FAXMNG32", "CONTROL");
    transmit.CloseLink();
  }
  // The transcript's job lines.
  Texts Outcomes() const {
    Texts jobs;
    for (const std::string& line : winfax_.Transcript())
      if (line.find("\"event\":\"job\"") != std::string::npos) jobs.push_back(line);
    return jobs;
  }
  std::vector<bool> answers;
  testing_support::SimulatedWinFax winfax_;
};

TEST(WinFaxServiceJobStructure, AJobIsHandedOverOnlyWhenItHasTheComponentsStructure) {
  for (const JobCase& c : JobCases()) {
    SCOPED_TRACE(c.name);
    PokedJob job(c.pokes, c.control);
    // Answered as the syntax alone says.
    for (size_t i = 0; i < c.pokes.size(); ++i)
      EXPECT_EQ(job.answers[i], winfax::ParseCommand(c.pokes[i]).has_value()) << c.pokes[i];
    const Texts outcomes = job.Outcomes();
    if (c.reason.empty()) {
      EXPECT_EQ(outcomes, Texts{HandedOver(1, "job-0001.json")});
      EXPECT_EQ(job.winfax_.OutboxFiles(), Texts{"job-0001.json"});
    } else {
      EXPECT_EQ(outcomes, Texts{Discarded(1, c.reason)});
      EXPECT_TRUE(job.winfax_.OutboxFiles().empty());
    }
  }
}

TEST(WinFaxServiceJobStructure, TheOutboxKeepsTheCommandsInTheOrderReceived) {
  const Texts pokes = {"recipient(\"2\",,,,,,,,\"BFT\")",
                       kRecord,
                       kAttach,
                       kLow,
                       kCover,
                       kFill,
                       kScreen,
                       "SendFaxUI"};
  PokedJob job(pokes, true);
  ASSERT_EQ(job.winfax_.OutboxFiles(), Texts{"job-0001.json"});
  std::string commands = "{\n  \"commands\": [";
  for (size_t i = 0; i < pokes.size(); ++i)
    commands += (i ? ",\n    " : "\n    ") + Quote(pokes[i]);
  commands += "\n  ],\n  \"recipients\": [\n    {\"fax_no\": \"2\"";
  EXPECT_EQ(job.winfax_.ReadOutbox("job-0001.json").substr(0, commands.size()), commands);
}

// A job that cannot be written fails: the transcript gives the reason, standard error says so,
// and neither the stand-in nor its host ends (the conversation ends in a destructor). What is in
// the way is left as it was.
TEST(WinFaxServiceOutbox, AJobThatCannotBeWrittenFailsAndTheHostGoesOn) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool underTheFile;  // the outbox is a folder under the file, else the file itself
  };
  for (const Case c :
       {Case{"the outbox is a file", false}, Case{"the outbox is under a file", true}}) {
    SCOPED_TRACE(c.name);
    testing_support::SimulatedWinFax winfax;
    const fs::path obstacle = winfax.OutboxFolder();
    const fs::path outbox = c.underTheFile ? obstacle / "outbox" : obstacle;
    std::ostringstream transcript;
    std::ofstream(obstacle, std::ios::binary) << "precious";

    {
      winfaxsim::InProcessWinFax server(transcript, outbox, {}, winfax.Broker());
      testing::internal::CaptureStderr();
      testing_support::SendLeastJob();
      const std::string errors = testing::internal::GetCapturedStderr();
      EXPECT_EQ(server.Core().JobsFailed(), 1u);
      EXPECT_EQ(server.Core().JobsHandedOver(), 0u);
      EXPECT_NE(errors.find("winfaxsim: the job of conversation 1 was not written: cannot "),
                std::string::npos)
          << errors;

      const std::string failed = transcript.str();
      EXPECT_NE(failed.find(FailedHead(1)), std::string::npos) << failed;
      const std::string path = Quote(obstacle.string());
      EXPECT_NE(failed.find(path.substr(1, path.size() - 2)), std::string::npos) << failed;
      EXPECT_EQ(testing_support::ReadFileBytes(obstacle), "precious");

      // Once the way is clear, the next job is handed over.
      fs::remove(obstacle);
      transcript.str("");
      testing_support::SendLeastJob();
      EXPECT_NE(transcript.str().find(Head(3, "job") + ",\"outcome\":\"handed-over\""),
                std::string::npos)
          << transcript.str();
      EXPECT_EQ(testing_support::FileNamesIn(outbox), Texts{"job-0001.json"});
    }
    fs::remove_all(obstacle);
  }
}

// A number whose job or partial file exists, whatever wrote it (another writer, a crash), is
// passed over and what has the name is left as it was.
TEST(WinFaxServiceOutbox, ANumberTakenByAnyFileIsPassedOver) {
  namespace fs = std::filesystem;
  testing_support::SimulatedWinFax winfax;
  winfax.Start();
  fs::create_directories(winfax.OutboxFolder());
  for (const char* name : {"job-0001.json.partial", "job-0002.json", "job-0004.json.partial"})
    std::ofstream(winfax.OutboxFolder() / name, std::ios::binary) << "precious";
  fs::create_directory(winfax.OutboxFolder() / "job-0003.json");

  testing_support::SendLeastJob();
  testing_support::SendLeastJob();
  EXPECT_EQ(winfax.LastJobLine(), HandedOver(3, "job-0006.json"));
  EXPECT_EQ(winfax.OutboxFiles(),
            (Texts{"job-0001.json.partial", "job-0002.json", "job-0004.json.partial",
                   "job-0005.json", "job-0006.json"}));
  for (const char* name : {"job-0001.json.partial", "job-0002.json", "job-0004.json.partial"})
    EXPECT_EQ(winfax.ReadOutbox(name), "precious") << name;
}

// Threads writing to one folder, each through an outbox of its own or all through one: every job
// lands whole under a number of its own, and no partial file is left.
TEST(WinFaxServiceOutbox, ThreadsWritingAtOnceEachGetANumberOfTheirOwn) {
  namespace fs = std::filesystem;
  constexpr int kThreads = 16, kJobsEach = 25;
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "one outbox" : "an outbox each");
    testing_support::SimulatedWinFax winfax;
    winfax::Outbox one(winfax.OutboxFolder());
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        winfax::Outbox own(winfax.OutboxFolder());
        winfax::Outbox& outbox = shared ? one : own;
        for (int j = 0; j < kJobsEach; ++j) {
          winfax::FaxJob job;
          job.commands = {"job " + std::to_string(t) + "." + std::to_string(j)};
          try {
            outbox.Write(job);
          } catch (const std::exception& e) {
            failures[t] = e.what();
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, Texts(kThreads));

    const Texts files = winfax.OutboxFiles();
    EXPECT_EQ(files.size(), static_cast<size_t>(kThreads * kJobsEach));
    std::set<std::string> seen;
    for (const std::string& file : files) {
      EXPECT_EQ(fs::path(file).extension(), ".json") << file;
      const std::string text = winfax.ReadOutbox(file);
      const size_t at = text.find("\"job ");
      ASSERT_NE(at, std::string::npos) << file << ": " << text;
      EXPECT_EQ(text.substr(text.size() - 2), "}\n") << file;
      seen.insert(text.substr(at, text.find('"', at + 1) - at));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kJobsEach));
  }
}

// Each byte b is the code point U+00b: control characters and DEL escaped, bytes from 0x80 as
// two UTF-8 bytes, plain runs as they are.
TEST(WinFaxServiceJson, QuotesEveryByte) {
  using std::string_literals::operator""s;
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\r\n\t", "\"\\r\\n\\t\""},
      {"x\0\x01\x1F\x7F~"s, "\"x\\u0000\\u0001\\u001f\\u007f~\""},
      {"caf\xE9 \x80\xFF", "\"caf\xC3\xA9 \xC2\x80\xC3\xBF\""},
  };
  for (const auto& [bytes, quoted] : cases) {
    EXPECT_EQ(winfax::json::Quote(bytes), quoted);
    std::string out = "[";
    winfax::json::AppendQuoted(out, bytes);
    EXPECT_EQ(out, "[" + quoted);
  }
}

// A byte is quoted as it is alone wherever it stands in a longer text, whose plain runs are
// looked at several bytes at a time: the same byte at each place of a 20-byte text, and all
// bytes at once.
TEST(WinFaxServiceJson, QuotesEachByteAsAloneWhereverItStands) {
  std::string all;
  std::string quotedAll = "\"";
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string alone = winfax::json::Quote(byte);
    const std::string inner = alone.substr(1, alone.size() - 2);
    for (size_t at = 0; at < 20; ++at) {
      std::string text(20, 'a');
      text[at] = byte[0];
      const std::string quoted = winfax::json::Quote(text);
      EXPECT_EQ(quoted, "\"" + std::string(at, 'a') + inner + std::string(19 - at, 'a') + "\"")
          << "byte " << b << " at " << at;
    }
    all += byte;
    quotedAll += inner;
  }
  EXPECT_EQ(winfax::json::Quote(all), quotedAll + "\"");
}

// Pokes may wait in the stream's buffer, but a conversation's lines are all out when it ends,
// and the rest when the stand-in goes.
TEST(WinFaxServiceTranscript, IsWrittenOutWhenAConversationEndsAndWhenTheStandInGoes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("faxbridge-transcript-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  const fs::path file = dir / "transcript.jsonl";
  std::ofstream out(file, std::ios::binary);
  {
    winfax::Service sim(out, dir / "outbox");
    sim.Connect(1, 1, "FAXMNG32", "TRANSMIT");
    sim.Connect(2, 1, "FAXMNG32", "CONTROL");
    for (const std::string& text : {kRecord, kLow, kScreen}) sim.Poke(1, "sendfax", text);
    sim.Disconnect(1);
    EXPECT_EQ(testing_support::ReadFileLines(file),
              (Texts{Connect(1, "TRANSMIT"), Connect(2, "CONTROL"), Poke(1, kRecord), Poke(1, kLow),
                     Poke(1, kScreen), Disconnect(1), HandedOver(1, "job-0001.json")}));
    sim.Poke(2, "sendfax", kRecord);  // refused: CONTROL takes no commands
  }
  EXPECT_EQ(testing_support::ReadFileLines(file).back(), Poke(2, kRecord, false));
  out.close();
  fs::remove_all(dir);
}

// Data as DDE carries it: the text, then exactly one zero byte.
TEST(WinFaxServiceWireText, TheTextAndExactlyOneTerminatingZero) {
  struct Case {
    std::string bytes;
    std::string text;
    std::string fault;
  };
  using std::string_literals::operator""s;
  const Case cases[] = {
      {"SendFaxUI\0"s, "SendFaxUI", ""},
      {"\0"s, "", ""},
      {"M\xFC\r\n\0"s, "M\xFC\r\n", ""},
      {"SendFaxUI", "", "no terminating zero"},
      {"", "", "no terminating zero"},
      {"Send\0FaxUI"s, "", "no terminating zero"},
      {"Send\0FaxUI\0"s, "", "a zero before the end"},
      {"SendFaxUI\0\0"s, "", "a zero before the end"},
  };
  for (const Case& c : cases) {
    const winfax::WireText wire = winfax::ReadWireText(c.bytes);
    EXPECT_EQ(wire.text, c.text) << Quote(c.bytes);
    EXPECT_EQ(wire.fault, c.fault) << Quote(c.bytes);
    EXPECT_EQ(wire.WellFormed(), c.fault.empty()) << Quote(c.bytes);
  }
}

// Malformed data is refused and recorded byte for byte with its fault; it costs the job.
TEST(WinFaxServiceWireText, MalformedDataIsRefusedAndRecorded) {
  using std::string_literals::operator""s;
  std::ostringstream out;
  winfax::Service sim(out, {});
  ASSERT_TRUE(sim.Connect(1, 1, "FAXMNG32", "TRANSMIT"));
  ASSERT_TRUE(sim.Connect(2, 1, "FAXMNG32", "CONTROL"));
  EXPECT_TRUE(sim.PokeWireText(1, "sendfax", kRecord + "\0"s));
  EXPECT_FALSE(sim.PokeWireText(1, "sendfax", kLow));
  EXPECT_FALSE(sim.PokeWireText(1, "sendfax", kScreen + "\0\0"s));
  EXPECT_TRUE(sim.ExecuteWireText(2, "ReceiveFaxNow\0"s));
  EXPECT_FALSE(sim.ExecuteWireText(2, "ReceiveFaxNow"));
  EXPECT_FALSE(sim.ExecuteWireText(2, "Receive\0FaxNow\0"s));
  EXPECT_EQ(sim.PokesReceived(), 3u);
  sim.Disconnect(1);
  sim.Disconnect(2);
  std::istringstream in(out.str());
  Texts seen;
  for (std::string line; std::getline(in, line);) seen.push_back(line);
  EXPECT_EQ(seen,
            (Texts{Connect(1, "TRANSMIT"), Connect(2, "CONTROL"), Poke(1, kRecord),
                   WithFault(Poke(1, kLow, false), "no terminating zero"),
                   WithFault(Poke(1, kScreen + "\0\0"s, false), "a zero before the end"),
                   Execute(2, "ReceiveFaxNow"),
                   WithFault(Execute(2, "ReceiveFaxNow", false), "no terminating zero"),
                   WithFault(Execute(2, "Receive\0FaxNow\0"s, false), "a zero before the end"),
                   Disconnect(1), Discarded(1, "a poke was refused"), Disconnect(2)}));
  EXPECT_EQ(sim.JobsHandedOver(), 0u);
}

// Storing before answering: the job is on the disk, held under a name that is not yet a job's,
// before its showsendscreen poke is answered, stored again with the SendFaxUI that changes it,
// and put in place when it is handed over; a job not handed over leaves nothing. An outbox that
// cannot keep the job refuses the poke, so the host hears of it; the observers are told what
// became of each job.
TEST(WinFaxServiceOutbox, AJobStoredBeforeItsLastPokeIsAnsweredIsPlacedWhenHandedOver) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    bool outboxBlocked;  // a file where the outbox goes
    bool control;        // a CONTROL conversation open when the job ends
    bool coverPageOnly;  // SendFaxUI poked after showsendscreen
    bool destroyedOpen;  // the service ends with the conversation still open
    bool blockRestore;   // the job cannot be stored again at SendFaxUI
  } cases[] = {
      {"handed over", false, true, false, false, false},
      {"cover page only", false, true, true, false, false},
      {"no CONTROL", false, false, true, false, false},
      {"the service gone first", false, true, false, true, false},
      {"the outbox cannot keep it", true, true, false, false, false},
      {"the outbox cannot keep it again at SendFaxUI", false, true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::temp_directory_path() /
                         ("faxbridge-store-first-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    const fs::path outbox = dir / "outbox";
    if (c.outboxBlocked) std::ofstream(outbox, std::ios::binary) << "in the way";
    const auto files = [&] {
      std::set<std::string> names;
      std::error_code error;
      if (fs::is_directory(outbox))
        for (const auto& entry : fs::directory_iterator(outbox, error))
          names.insert(entry.path().filename().string());
      return names;
    };
    Texts taken, discarded, failed;
    std::ostringstream out;
    {
      winfax::Service sim(out, outbox);
      sim.SetStoreBeforeAnswering(true);
      sim.SetJobObservers(
          [&](winfax::ConvId conv, const winfax::FaxJob& job, const std::string& file) {
            taken.push_back(std::to_string(conv) + " " + file + " " +
                            (job.coverPageOnly ? "cover only" : "with"));
          },
          [&](winfax::ConvId conv, const std::string& reason) {
            discarded.push_back(std::to_string(conv) + " " + reason);
          },
          [&](winfax::ConvId conv, const std::string& reason) {
            failed.push_back(std::to_string(conv) + " " + reason);
          });
      sim.Connect(1, 1, "FAXMNG32", "TRANSMIT");
      EXPECT_TRUE(sim.Poke(1, "sendfax", kRecord));
      EXPECT_TRUE(sim.Poke(1, "sendfax", kLow));
      EXPECT_TRUE(files().empty());
      EXPECT_EQ(sim.Poke(1, "sendfax", kScreen), !c.outboxBlocked);
      if (c.outboxBlocked) {
        ASSERT_EQ(discarded.size(), 0u);
      } else {
        // On the disk before the answer, but no job of the outbox yet.
        ASSERT_EQ(files(), (std::set<std::string>{"job-0001.json.partial"}));
      }
      if (c.control) sim.Connect(2, 1, "FAXMNG32", "CONTROL");
      if (c.blockRestore) fs::create_directories(outbox / "job-0001.json.partial.next" / "x");
      if (c.coverPageOnly) {
        EXPECT_EQ(sim.Poke(1, "sendfax", "SendFaxUI"), !c.blockRestore);
        if (c.blockRestore) fs::remove_all(outbox / "job-0001.json.partial.next");
        ASSERT_EQ(files().size(), 1u);
        const std::string held = testing_support::ReadFileBytes(outbox / *files().begin());
        EXPECT_EQ(held.find("\"cover_page_only\": true") != std::string::npos, !c.blockRestore)
            << held;
      }
      if (!c.destroyedOpen) sim.Disconnect(1);
    }
    if (c.outboxBlocked || c.blockRestore) {
      ASSERT_EQ(discarded.size(), 1u);
      EXPECT_EQ(discarded[0].rfind("1 the outbox cannot keep the job: cannot ", 0), 0u)
          << discarded[0];
      EXPECT_TRUE(taken.empty());
      // What was in the way is left as it was; what was held for the job is gone.
      EXPECT_EQ(c.outboxBlocked ? testing_support::ReadFileBytes(outbox) : "in the way",
                "in the way");
      EXPECT_TRUE(files().empty());
    } else if (c.control && !c.destroyedOpen) {
      EXPECT_EQ(taken,
                Texts{std::string("1 job-0001.json ") + (c.coverPageOnly ? "cover only" : "with")});
      EXPECT_EQ(files(), (std::set<std::string>{"job-0001.json"}));
      const std::string job = testing_support::ReadFileBytes(outbox / "job-0001.json");
      EXPECT_EQ(job.find("SendFaxUI") != std::string::npos, c.coverPageOnly) << job;
      EXPECT_NE(out.str().find(HandedOver(1, "job-0001.json")), std::string::npos);
    } else {
      EXPECT_TRUE(taken.empty());
      EXPECT_TRUE(files().empty());
      EXPECT_EQ(discarded, c.destroyedOpen ? Texts{} : Texts{"1 no CONTROL conversation open"});
    }
    EXPECT_TRUE(failed.empty());
    fs::remove_all(dir);
  }
}

}  // namespace
