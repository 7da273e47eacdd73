// faxbridge.exe serve end to end: a host's TovWinFax over real DDEML to the command, which keeps
// the job in its outbox and delivers it to the private HylaFAX server, read back from its spool.
// winsock2.h before windows.h, which would bring the older winsock.h.
#include "TcpProxy.h"
// after TcpProxy.h
#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>
#include <winfax/StoredJob.h>

#include "BoxDriver.h"
#include "BoxTexts.h"
#include "Files.h"
#include "HylafaxServer.h"
#include "LinuxCommand.h"
#include "RunProgram.h"
#include "SampleJobs.h"
#include "ScratchFolder.h"
#include "ScreenCapture.h"
#include "ServeProcess.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LinuxPath;
using testing_support::RunLinuxCommand;
using testing_support::ServeProcess;
using testing_support::TcpProxy;

// A name of this run's own, for the subjects that find a test's jobs on the shared server.
std::string Unique(const std::string& name) {
  return name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
}

// The job a host hands over: one recipient per fax number, the subject and an attachment.
bool SendFax(const std::vector<std::string>& numbers, const std::string& subject,
             const fs::path& attachment, const std::string& dateToSend = "") {
  faxbridge::TovWinFax fax(nullptr);
  for (const std::string& number : numbers) {
    fax.SetFaxNo(number);
    fax.SetSubject(subject);
    if (!dateToSend.empty()) {
      fax.SetTimeToSend("10:00");
      fax.SetDateToSend(dateToSend);
    }
    fax.AddRecipient();
  }
  fax.SetAttachment(attachment.string());
  return fax.SendFax();
}

// Waits for a process to end while answering this thread's messages: a DDE connect of another
// process broadcasts to every window, this thread's windows too.
bool PumpingUntilEnded(HANDLE process, std::chrono::seconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < until) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, 100, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return true;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return false;
}

// A host process of its own: this program run again with the host test below chosen.
constexpr const char* kHostJobsVariable = "FAXBRIDGE_SERVE_TEST_HOST";

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.flush()) << path;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ServeToHylafax : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = testing_support::FindHylafaxServer(false);
    if (!server_) GTEST_SKIP() << "no HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  }

  std::vector<std::string> ToServer(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--hylafax", server_->Address.ToString(), "--user", "tester"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::unique_ptr<ServeProcess> Serve(const std::vector<std::string>& args) {
    return std::make_unique<ServeProcess>(
        outbox_, log_, args, folder_.Path() / ("serve-" + std::to_string(++runs_) + ".err"));
  }

  // The outbox's job files, by name.
  std::vector<std::string> JobFiles() const {
    std::vector<std::string> jobs;
    for (const std::string& name : testing_support::FileNamesIn(outbox_))
      if (name.starts_with("job-") && name.ends_with(".json")) jobs.push_back(name);
    return jobs;
  }
  // The job file once its state is `state`; nullopt when it did not come to it in time.
  std::optional<winfax::StoredJob> Awaited(const std::string& job, const std::string& state,
                                           std::chrono::seconds within) const {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      try {
        winfax::StoredJob stored = winfax::ReadStoredJob(outbox_ / job);
        if (stored.Delivery.State == state) return stored;
      } catch (const std::exception&) {
        // not there yet
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }
  // The documents of a server job file, in order, as file paths in the spool.
  std::vector<fs::path> Documents(const std::map<std::string, std::string>& job) const {
    std::vector<fs::path> docs;
    for (const char* key : {"postscript", "pdf", "tiff"}) {
      if (!job.contains(key)) continue;
      std::string lines = job.at(key);
      for (std::size_t at = 0; at <= lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string line = lines.substr(at, end - at);
        docs.push_back(server_->Spool / line.substr(line.rfind("::") + 2));
        at = end + 1;
      }
    }
    return docs;
  }

  fs::path Letter() {
    const fs::path letter = folder_.Path() / "letter.ps";
    if (!fs::exists(letter))
      WriteFile(letter,
                "%!PS-Adobe-3.0\n/Courier 12 selectfont 72 720 moveto (A letter) show "
                "showpage\n");
    return letter;
  }
  // The server's jobs, in its send and done queues, whose subject is `subject`.
  std::vector<std::string> ServerJobsAbout(const std::string& subject) const {
    std::vector<std::string> ids;
    for (const char* queue : {"sendq", "doneq"})
      for (const std::string& name : testing_support::FileNamesIn(server_->Spool / queue)) {
        if (!name.starts_with("q")) continue;
        const auto job = server_->JobFile(name.substr(1));
        if (job.contains("regarding") && job.at("regarding") == subject)
          ids.push_back(name.substr(1));
      }
    return ids;
  }
  // Waits until the log holds `part`.
  static bool LogComesTo(const ServeProcess& serve, const std::string& part,
                         std::chrono::seconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      if (Holds(serve.Log(), part)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::optional<testing_support::HylafaxServer> server_;
  testing_support::ScratchFolder folder_{"serve"};
  fs::path outbox_ = folder_.Path() / "outbox";
  fs::path log_ = folder_.Path() / "serve.log";
  int runs_ = 0;
};

TEST_F(ServeToHylafax, TheWorkedExampleArrivesWithItsFieldsCoverPageFirst) {
  auto serve = Serve(ToServer());
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const fs::path letter = folder_.Path() / "letter.ps";
  WriteFile(letter,
            "%!PS-Adobe-3.0\n/Courier 12 selectfont 72 720 moveto "
            "(ATTACHMENT OF THE WORKED EXAMPLE) show showpage\n");
  {
    faxbridge::TovWinFax fax(nullptr);
    testing_support::QueueWorkedExample(fax);
    fax.SetAttachment(letter.string());
    fax.SetCoverPage("C:\\Faxes\\cover.cvp");
    fax.CoverPageText()->Add("Quarterly figures attached.");
    fax.SetHighResolution(true);
    EXPECT_FALSE(fax.SendFax());
  }
  ASSERT_EQ(JobFiles().size(), 1u);
  const auto stored = Awaited(JobFiles()[0], "delivered", std::chrono::seconds(60));
  ASSERT_TRUE(stored) << serve->Log();
  ASSERT_EQ(stored->Delivery.JobIds.size(), 2u);
  const auto first = server_->JobFile(stored->Delivery.JobIds[0]);
  const auto second = server_->JobFile(stored->Delivery.JobIds[1]);
  for (const auto& f : testing_support::WorkedExampleJobFields()) {
    EXPECT_EQ(first.contains(f.key) ? first.at(f.key) : "(none)", f.first) << f.key;
    EXPECT_EQ(second.contains(f.key) ? second.at(f.key) : "(none)", f.second) << f.key;
  }
  EXPECT_FALSE(first.contains("tts") ? first.at("tts").empty() : true) << "a time to send";
  // The cover page with its fill text first, then the attachment as the host gave it.
  const auto docs = Documents(first);
  ASSERT_EQ(docs.size(), 2u);
  const std::string cover = testing_support::ReadFileBytes(docs[0]);
  EXPECT_TRUE(Holds(cover, "Sales Desk")) << cover.substr(0, 400);
  EXPECT_TRUE(Holds(cover, "Quarterly figures attached."));
  EXPECT_TRUE(Holds(testing_support::ReadFileBytes(docs[1]), "ATTACHMENT OF THE WORKED EXAMPLE"));

  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  const std::string log = serve->Log();
  for (const std::string& part :
       {std::string("serving FAXMNG32 (TRANSMIT, CONTROL)"),
        JobFiles()[0] + ": taken, 2 recipients",
        JobFiles()[0] + ": delivered, server jobs " + stored->Delivery.JobIds[0] + ", " +
            stored->Delivery.JobIds[1],
        std::string("stopped")})
    EXPECT_TRUE(Holds(log, part)) << part << "\nin:\n" << log;
  // Standard error says the same.
  EXPECT_TRUE(Holds(serve->Err(), ": taken, 2 recipients")) << serve->Err();
}

// The server down when the job is taken: the host learns nothing of it, and the job goes out
// once the server is there, once.
TEST_F(ServeToHylafax, AJobTakenWhileTheServerIsDownIsDeliveredOnceItIsUp) {
  TcpProxy proxy(server_->Address.Port);
  auto serve =
      Serve({"--hylafax", "127.0.0.1:" + std::to_string(proxy.Port()), "--user", "tester"});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::string subject = Unique("down");
  EXPECT_FALSE(SendFax({"555-61-01"}, subject, Letter()));
  ASSERT_EQ(JobFiles().size(), 1u);
  const std::string job = JobFiles()[0];
  ASSERT_TRUE(LogComesTo(*serve, job + ": not delivered (", std::chrono::seconds(30)))
      << serve->Log();
  const auto pending = Awaited(job, "pending", std::chrono::seconds(1));
  ASSERT_TRUE(pending);
  ASSERT_FALSE(pending->Delivery.Attempts.empty());
  EXPECT_EQ(pending->Delivery.Attempts[0].Outcome, "retry");
  EXPECT_TRUE(Holds(pending->Delivery.Attempts[0].Reason, std::to_string(proxy.Port())))
      << pending->Delivery.Attempts[0].Reason;

  ASSERT_TRUE(proxy.Up());
  const auto delivered = Awaited(job, "delivered", std::chrono::seconds(90));
  ASSERT_TRUE(delivered) << serve->Log();
  EXPECT_EQ(ServerJobsAbout(subject), delivered->Delivery.JobIds);
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), "trying again in ")) << serve->Log();
}

// The connection cut after JSUBM reached the server and before its answer came back: serve
// tries again, finds the job the server made and sends nothing twice.
TEST_F(ServeToHylafax, AConnectionCutAfterJsubmIsDeliveredWithTheJobTheServerMade) {
  TcpProxy proxy(server_->Address.Port);
  ASSERT_TRUE(proxy.Up());
  proxy.CutAtJsubm();
  auto serve =
      Serve({"--hylafax", "127.0.0.1:" + std::to_string(proxy.Port()), "--user", "tester"});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::string subject = Unique("cut");
  EXPECT_FALSE(SendFax({"555-67-01"}, subject, Letter()));
  ASSERT_EQ(JobFiles().size(), 1u);
  const std::string job = JobFiles()[0];
  const auto delivered = Awaited(job, "delivered", std::chrono::seconds(90));
  ASSERT_TRUE(delivered) << serve->Log();

  const auto withheld = proxy.WithheldAnswers();
  ASSERT_EQ(withheld.size(), 1u) << "the proxy did not cut at JSUBM";
  ASSERT_EQ(delivered->Delivery.JobIds.size(), 1u);
  EXPECT_TRUE(Holds(withheld[0], "Job " + delivered->Delivery.JobIds[0] + " ")) << withheld[0];
  EXPECT_EQ(ServerJobsAbout(subject), delivered->Delivery.JobIds);
  ASSERT_EQ(delivered->Delivery.Attempts.size(), 2u);
  EXPECT_EQ(delivered->Delivery.Attempts[0].Outcome, "retry");
  EXPECT_TRUE(Holds(delivered->Delivery.Attempts[0].Reason, "JSUBM"))
      << delivered->Delivery.Attempts[0].Reason;
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), job + ": not delivered (")) << serve->Log();
  EXPECT_TRUE(Holds(serve->Log(), job + ": delivered, server job " + delivered->Delivery.JobIds[0]))
      << serve->Log();
}

// A HylaFAX server of the test's own, on the Linux side, that its daemons may be killed on:
// started, killed, resumed and stopped by HylaFAX's own script, and read with faxstat. Its spool
// lives in a Linux folder of its own (its fifos and links are nothing for Windows' calls), which
// the Linux side removes.
class ServeUnderServerFaults : public ServeToHylafax {
 protected:
  void SetUp() override {
    ServeToHylafax::SetUp();
    if (IsSkipped()) return;
    if (LinuxPath(folder_.Path()).empty()) GTEST_SKIP() << "not under Wine";
    fs::create_directories(folder_.Path() / "daemons");
    const auto made =
        RunLinuxCommand("mktemp -d /tmp/faxbridge-serve-faults-XXXXXX", folder_.Path() / "daemons");
    ASSERT_EQ(made.status, 0) << made.out;
    dir_ = made.out.substr(0, made.out.find('\n'));
    const auto start = Script("start " + Quoted(Spool()) + " " + Quoted(Portfile()));
    ASSERT_EQ(start.status, 0) << start.out;
    started_ = true;
    server_->Address.Port =
        static_cast<std::uint16_t>(std::stoi(testing_support::ReadFileBytes("Z:" + Portfile())));
    server_->Spool = "Z:" + Spool();
  }
  void TearDown() override {
    if (started_) Script("stop " + Quoted(Spool()));
    if (!dir_.empty()) RunLinuxCommand("rm -rf " + Quoted(dir_), folder_.Path() / "daemons");
  }

  static std::string Quoted(const std::string& path) { return "'" + path + "'"; }
  std::string Spool() const { return dir_ + "/spool"; }
  std::string Portfile() const { return dir_ + "/port"; }
  testing_support::LinuxRun Script(const std::string& args) const {
    return RunLinuxCommand("bash " + Quoted(FAXBRIDGE_HYLAFAX_SCRIPT) + " " + args,
                           folder_.Path() / "daemons");
  }
  // The job ids faxstat lists in the send and done queues.
  std::set<std::string> Listed() const {
    const auto run =
        RunLinuxCommand("faxstat -h localhost:" + std::to_string(server_->Address.Port) + " -sd",
                        folder_.Path() / "daemons");
    EXPECT_EQ(run.status, 0) << run.out;
    std::set<std::string> ids;
    for (std::size_t at = 0; at < run.out.size();) {
      const std::size_t end = std::min(run.out.find('\n', at), run.out.size());
      const std::string line = run.out.substr(at, end - at);
      const std::size_t digits = line.find_first_not_of("0123456789");
      if (digits != 0 && digits != std::string::npos && line[digits] == ' ')
        ids.insert(line.substr(0, digits));
      at = end + 1;
    }
    return ids;
  }

  std::string dir_;  // the Linux folder of the server's spool and port
  bool started_ = false;
};

// A job of many recipients through serve, with a fault at a JSUBM a fixed seed picks: the
// connection cut after the server had it or before, faxq killed, or hfaxd killed with the session
// in progress (each started again once serve has met the fault). Once serve has ended, and every
// session with it, what it stored as delivered is what the server holds, in the spool's job files
// and in faxstat's listing: no recipient's job lost, none left beside those named, none made twice.
TEST_F(ServeUnderServerFaults, ManyRecipientsUnderCutsAndKillsAreEachQueuedOnce) {
  constexpr int kRecipients = 60;
  enum class Fault { CutAfter, CutBefore, SchedulerKilled, ServerKilled };
  const struct {
    const char* name;
    Fault fault;
  } cases[] = {
      {"the connection cut after a JSUBM", Fault::CutAfter},
      {"the connection cut before a JSUBM", Fault::CutBefore},
      {"faxq killed before a JSUBM", Fault::SchedulerKilled},
      {"hfaxd killed before a JSUBM", Fault::ServerKilled},
  };
  std::mt19937 seeded(32);
  std::uniform_int_distribution<int> place(1, kRecipients);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.name);
    TcpProxy proxy(server_->Address.Port);
    ASSERT_TRUE(proxy.Up());
    const int at = place(seeded);
    std::atomic<bool> killed{false};
    const bool kill = c.fault == Fault::SchedulerKilled || c.fault == Fault::ServerKilled;
    if (kill) {
      proxy.AtJsubm(at, [&, daemon = c.fault == Fault::ServerKilled ? "hfaxd" : "faxq"] {
        // hfaxd serves each session in a process of its own: the session in progress goes with
        // the server, found by its parent's id.
        const std::string sessions =
            c.fault == Fault::ServerKilled
                ? "parent=$(cat " + Quoted(Spool() + "/hfaxd.pid") +
                      "); sessions=$(for s in /proc/[0-9]*/stat; do read -r pid comm state ppid "
                      "rest <\"$s\" 2>/dev/null && [ \"$ppid\" = \"$parent\" ] && echo $pid; "
                      "done)\n"
                : "sessions=\n";
        const auto run = RunLinuxCommand(sessions + "bash " + Quoted(FAXBRIDGE_HYLAFAX_SCRIPT) +
                                             " kill " + Quoted(Spool()) + " " + daemon +
                                             " && { [ -z \"$sessions\" ] || kill -9 $sessions; }",
                                         folder_.Path() / "daemons");
        EXPECT_EQ(run.status, 0) << run.out;
        killed = true;
      });
    } else {
      proxy.CutAtJsubm(
          at, c.fault == Fault::CutAfter ? TcpProxy::Cut::AfterJsubm : TcpProxy::Cut::BeforeJsubm);
    }
    const std::vector<std::string> before = JobFiles();
    auto serve =
        Serve({"--hylafax", "127.0.0.1:" + std::to_string(proxy.Port()), "--user", "tester"});
    ASSERT_TRUE(serve->Serving()) << serve->Err();
    const std::string subject = Unique("faults");
    std::vector<std::string> numbers;
    for (int i = 0; i < kRecipients; ++i)
      numbers.push_back("555-69-" + std::to_string(k) + std::to_string(100 + i));
    EXPECT_FALSE(SendFax(numbers, subject, Letter()));
    std::vector<std::string> added;
    for (const std::string& name : JobFiles())
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    ASSERT_EQ(added.size(), 1u);
    if (kill) {
      for (int i = 0; i < 1200 && !killed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_TRUE(killed) << "the proxy did not reach the JSUBM\n" << serve->Log();
      // hfaxd gone breaks off serve's session: the daemon comes back once serve has met that.
      if (c.fault == Fault::ServerKilled) {
        EXPECT_TRUE(LogComesTo(*serve, ": not delivered (", std::chrono::seconds(60)))
            << serve->Log();
      }
      const auto resume = Script("resume " + Quoted(Spool()) + " " + Quoted(Portfile()));
      ASSERT_EQ(resume.status, 0) << resume.out;
    }
    const auto delivered = Awaited(added[0], "delivered", std::chrono::seconds(180));
    ASSERT_TRUE(delivered) << serve->Log();
    EXPECT_EQ(serve->Stop(), 0) << serve->Err();
    proxy.Down();
    if (!kill) {
      EXPECT_EQ(proxy.Cuts(), 1) << "the proxy did not cut at JSUBM";
    }

    // serve has ended, and every session with it: the server's queues against what serve said.
    const std::vector<std::string>& said = delivered->Delivery.JobIds;
    ASSERT_EQ(said.size(), numbers.size());
    std::map<std::string, std::vector<std::string>> held;  // by fax number
    std::set<std::string> heldIds;
    for (const std::string& id : ServerJobsAbout(subject)) {
      held[server_->JobFile(id)["number"]].push_back(id);
      heldIds.insert(id);
    }
    int lost = 0, left = 0, doubled = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const auto& ids = held[numbers[i]];
      if (std::find(ids.begin(), ids.end(), said[i]) == ids.end()) ++lost;
      if (ids.size() > 1) ++doubled;
    }
    for (const std::string& id : heldIds)
      if (std::find(said.begin(), said.end(), id) == said.end()) ++left;
    EXPECT_EQ(lost, 0) << serve->Log();
    EXPECT_EQ(left, 0) << serve->Log();
    EXPECT_EQ(doubled, 0) << serve->Log();
    const std::set<std::string> listed = Listed();
    for (const std::string& id : heldIds) EXPECT_TRUE(listed.contains(id)) << "faxstat: " << id;
  }
}

// A job the outbox cannot store (no attachment to copy: cover page only) fails the host's
// SendFax: serve stores the job before it answers its last settings poke, so nothing is
// acknowledged that is not on the disk. Once the outbox is back, the next job is taken.
TEST_F(ServeToHylafax, AJobTheOutboxCannotStoreFailsTheHostsSendFax) {
  if (LinuxPath(folder_.Path()).empty()) GTEST_SKIP() << "not under Wine";
  auto serve = Serve({});  // nothing delivers, so nothing else reads the outbox
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const auto coverPageOnly = [](const std::string& number) {
    faxbridge::TovWinFax fax(nullptr);
    fax.SetFaxNo(number);
    fax.AddRecipient();
    fax.SetCoverPageOnly(true);
    return fax.SendFax();
  };
  // The outbox moved away behind serve's back (serve keeps its lock open in it), a file in its
  // place.
  const std::string outbox = LinuxPath(outbox_), moved = outbox + "-moved";
  auto run = RunLinuxCommand(
      "mv '" + outbox + "' '" + moved + "' && echo in the way >'" + outbox + "'", folder_.Path());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(coverPageOnly("555-68-21"));
  EXPECT_TRUE(LogComesTo(
      *serve, "a job was not taken: the outbox cannot keep the job: ", std::chrono::seconds(10)))
      << serve->Log();
  run =
      RunLinuxCommand("rm '" + outbox + "' && mv '" + moved + "' '" + outbox + "'", folder_.Path());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(JobFiles().empty());

  EXPECT_FALSE(coverPageOnly("555-68-22"));
  ASSERT_EQ(JobFiles().size(), 1u);
  EXPECT_TRUE(LogComesTo(*serve, JobFiles()[0] + ": taken, 1 recipient", std::chrono::seconds(10)))
      << serve->Log();
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  std::set<std::string> partial;
  for (const std::string& name : testing_support::FileNamesIn(outbox_))
    if (name.ends_with(".partial")) partial.insert(name);
  EXPECT_TRUE(partial.empty());
}

// serve ended abruptly with a job pending: the next serve on the outbox delivers it, once.
TEST_F(ServeToHylafax, AJobPendingWhenServeIsKilledIsDeliveredOnceByTheNext) {
  TcpProxy proxy(server_->Address.Port);
  const std::vector<std::string> args = {"--hylafax", "127.0.0.1:" + std::to_string(proxy.Port()),
                                         "--user", "tester"};
  auto first = Serve(args);
  ASSERT_TRUE(first->Serving()) << first->Err();
  const std::string subject = Unique("killed");
  EXPECT_FALSE(SendFax({"555-62-01", "555-62-02"}, subject, Letter()));
  ASSERT_EQ(JobFiles().size(), 1u);
  const std::string job = JobFiles()[0];
  ASSERT_TRUE(LogComesTo(*first, job + ": not delivered (", std::chrono::seconds(30)));
  first->Kill();
  ASSERT_TRUE(Awaited(job, "pending", std::chrono::seconds(1)));

  ASSERT_TRUE(proxy.Up());
  auto second = Serve(args);
  ASSERT_TRUE(second->Serving()) << second->Err();
  const auto delivered = Awaited(job, "delivered", std::chrono::seconds(90));
  ASSERT_TRUE(delivered) << second->Log();
  ASSERT_EQ(delivered->Delivery.JobIds.size(), 2u);
  auto onServer = ServerJobsAbout(subject);
  std::sort(onServer.begin(), onServer.end());
  auto ids = delivered->Delivery.JobIds;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(onServer, ids);
  EXPECT_EQ(second->Stop(), 0) << second->Err();
}

// A job whose time to send has passed: delivered now, its kill time three hours from the
// hand-over, and the log says so.
TEST_F(ServeToHylafax, AJobWhoseTimeHasPassedIsSentNowAndTheLogSaysSo) {
  auto serve = Serve(ToServer());
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::time_t before = std::time(nullptr), earlier = before - 2 * 86400;
  std::tm day{};
  localtime_s(&day, &earlier);
  char date[16];
  std::strftime(date, sizeof date, "%m/%d/%y", &day);
  const std::string subject = Unique("passed");
  EXPECT_FALSE(SendFax({"555-64-01"}, subject, Letter(), date));
  ASSERT_EQ(JobFiles().size(), 1u);
  const std::string job = JobFiles()[0];
  const auto delivered = Awaited(job, "delivered", std::chrono::seconds(60));
  ASSERT_TRUE(delivered) << serve->Log();
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(delivered->Delivery.JobIds.size(), 1u);
  const auto file = server_->JobFile(delivered->Delivery.JobIds[0]);
  ASSERT_TRUE(file.contains("tts") && file.contains("killtime")) << "no job file";
  const long long tts = std::stoll(file.at("tts")), kill = std::stoll(file.at("killtime"));
  EXPECT_GE(tts, before);
  EXPECT_LE(tts, after);
  constexpr long long kThreeHours = (2 * 60 + 59) * 60;
  EXPECT_GE(kill, before + kThreeHours);
  EXPECT_LE(kill, after + kThreeHours);
  const std::string said =
      job + ": 555-64-01: the time to send " + date + " 10:00 has passed; sent now";
  EXPECT_TRUE(LogComesTo(*serve, said, std::chrono::seconds(10))) << said << "\nin:\n"
                                                                  << serve->Log();
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
}

// A job that can never be sent, for a date beyond the year the server schedules: refused while
// the host listens (its SendFax fails), saying why; nothing is kept and nothing reaches the server.
TEST_F(ServeToHylafax, AJobDatedBeyondTheServersYearIsRefusedWhileTheHostListens) {
  auto serve = Serve(ToServer());
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::time_t later = std::time(nullptr) + 800LL * 86400;
  std::tm day{};
  gmtime_s(&day, &later);
  char date[16];
  std::strftime(date, sizeof date, "%m/%d/%y", &day);
  const std::string subject = Unique("refused");
  EXPECT_TRUE(SendFax({"555-63-01"}, subject, Letter(), date));
  EXPECT_TRUE(LogComesTo(*serve, "a job was refused: ", std::chrono::seconds(10))) << serve->Log();
  EXPECT_TRUE(Holds(serve->Log(), "555-63-01")) << serve->Log();
  EXPECT_TRUE(Holds(serve->Log(), "is more than a year ahead")) << serve->Log();
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(JobFiles().empty());
  EXPECT_TRUE(ServerJobsAbout(subject).empty());
}

// One server to an outbox: a second serve on it run as a script runs it (--console) refuses and
// ends; the first goes on serving. Without --hylafax the jobs stay in the outbox.
TEST_F(ServeToHylafax, ASecondServeOnTheSameOutboxIsRefused) {
  auto first = Serve({"--console"});
  ASSERT_TRUE(first->Serving()) << first->Err();
  auto second = Serve({});
  EXPECT_FALSE(second->Serving());
  EXPECT_EQ(second->Wait(30000), 1);
  EXPECT_TRUE(Holds(second->Err(), "cannot serve: ")) << second->Err();
  EXPECT_TRUE(Holds(second->Err(), "outbox")) << second->Err();

  EXPECT_FALSE(SendFax({"555-64-01"}, "kept", Letter()));
  ASSERT_EQ(JobFiles().size(), 1u);
  const auto kept = Awaited(JobFiles()[0], "pending", std::chrono::seconds(5));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->Delivery.Attempts.empty());
  EXPECT_EQ(first->Stop(), 0) << first->Err();
  EXPECT_TRUE(Holds(first->Log(), JobFiles()[0] + ": taken, 1 recipient; kept in the outbox"))
      << first->Log();
}

// A job serve could never deliver, or whose attachment its outbox cannot keep, fails the host's
// SendFax: the job's last settings poke is refused, nothing is stored, and the log says why. A job
// it takes keeps a copy of its attachment in the outbox, which is what it names.
TEST_F(ServeToHylafax, AJobThatCouldNeverBeDeliveredOrKeptFailsTheHostsSendFax) {
  const struct {
    const char* name;
    bool blockDocuments;  // a file where the outbox's documents folder goes
    bool missingAttachment;
    const char* reason;
  } cases[] = {
      {"a missing attachment", false, true, "the job could never be delivered: the attachment"},
      {"no place for the copy", true, false, "the outbox cannot keep the attachment"},
  };
  for (const auto& c : cases) {
    fs::remove_all(outbox_);
    fs::create_directories(outbox_);
    if (c.blockDocuments) WriteFile(outbox_ / "documents", "in the way");
    auto serve = Serve({});
    ASSERT_TRUE(serve->Serving()) << c.name << ": " << serve->Err();
    EXPECT_TRUE(SendFax({"555-67-01"}, "refused",
                        c.missingAttachment ? folder_.Path() / "no-such.ps" : Letter()))
        << c.name;
    EXPECT_TRUE(
        LogComesTo(*serve, std::string("a job was refused: ") + c.reason, std::chrono::seconds(10)))
        << c.name << ":\n"
        << serve->Log();
    EXPECT_EQ(serve->Stop(), 0) << serve->Err();
    EXPECT_TRUE(JobFiles().empty()) << c.name;
  }

  fs::remove_all(outbox_);
  auto serve = Serve({});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const fs::path letter = Letter();
  const std::string bytes = testing_support::ReadFileBytes(letter);
  EXPECT_FALSE(SendFax({"555-67-02"}, "kept", letter));
  ASSERT_EQ(JobFiles().size(), 1u);
  const auto kept = Awaited(JobFiles()[0], "pending", std::chrono::seconds(5));
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->Job.attachment.has_value());
  const fs::path copy = *kept->Job.attachment;
  EXPECT_TRUE(fs::equivalent(copy.parent_path(), outbox_ / "documents")) << copy;
  WriteFile(letter, "changed by the host");
  EXPECT_EQ(testing_support::ReadFileBytes(copy), bytes);
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
}

// Pokes from a bare DDEML client on serve's own path: only CF_TEXT holding a WinFax command is
// acknowledged; another clipboard format, the system's or a registered one, is refused.
TEST_F(ServeToHylafax, APokeServeRefusesIsNotAcknowledged) {
  auto serve = Serve({});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  DWORD instance = 0;
  ASSERT_EQ(DdeInitializeA(&instance, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
  HSZ service = DdeCreateStringHandleA(instance, "FAXMNG32", CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(instance, "TRANSMIT", CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(instance, "sendfax", CP_WINANSI);
  HCONV conv = DdeConnect(instance, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  const std::string record = "recipient(\"555-68-01\",,,,,,,,\"Fax\")";
  const struct {
    const char* what;
    UINT format;
    std::string text;
    bool acknowledged;
  } cases[] = {
      {"CF_OEMTEXT", CF_OEMTEXT, record, false},
      {"a registered format", RegisterClipboardFormatA("faxbridge serve test text"), record, false},
      {"no WinFax command", CF_TEXT, "recipient(555)", false},
      {"CF_TEXT", CF_TEXT, record, true},
  };
  for (const auto& c : cases) {
    std::string poke = c.text;
    DWORD result = 0;
    DdeClientTransaction(reinterpret_cast<LPBYTE>(poke.data()), static_cast<DWORD>(poke.size() + 1),
                         conv, item, c.format, XTYP_POKE, 5000, &result);
    EXPECT_EQ((result & DDE_FACK) != 0, c.acknowledged) << c.what;
  }
  DdeDisconnect(conv);
  for (HSZ h : {service, topic, item}) DdeFreeStringHandle(instance, h);
  DdeUninitialize(instance);
  EXPECT_TRUE(
      LogComesTo(*serve, "a job was not taken: a poke was refused", std::chrono::seconds(10)))
      << serve->Log();
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(JobFiles().empty());
}

// A job the protocol does not take (here one without its CONTROL conversation, from a bare DDEML
// client) is not kept, and the log says why.
HDDEDATA CALLBACK IgnoreDdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

TEST_F(ServeToHylafax, AJobNotTakenIsLoggedWithItsReason) {
  auto serve = Serve({});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  // DDEML calls an instance's callback for as long as the instance lives: a null one crashes
  // the suite later, so the instance has one and never outlives the test.
  DWORD instance = 0;
  ASSERT_EQ(DdeInitializeA(&instance, IgnoreDdeCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
  HSZ service = DdeCreateStringHandleA(instance, "FAXMNG32", CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(instance, "TRANSMIT", CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(instance, "sendfax", CP_WINANSI);
  HCONV conv = DdeConnect(instance, service, topic, nullptr);
  if (conv == nullptr) DdeUninitialize(instance);
  ASSERT_NE(conv, nullptr) << "no FAXMNG32 server answers";
  std::string poke = "recipient(\"555-66-01\",,,,,,,,\"Fax\")";
  DWORD result = 0;
  DdeClientTransaction(reinterpret_cast<LPBYTE>(poke.data()), static_cast<DWORD>(poke.size() + 1),
                       conv, item, CF_TEXT, XTYP_POKE, 5000, &result);
  EXPECT_TRUE(result & DDE_FACK);
  DdeDisconnect(conv);
  for (HSZ h : {service, topic, item}) DdeFreeStringHandle(instance, h);
  DdeUninitialize(instance);
  EXPECT_TRUE(LogComesTo(*serve, "a job was not taken: ", std::chrono::seconds(10)))
      << serve->Log();
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(JobFiles().empty());
}

// ReceiveFaxNow that the server cannot be asked for, or that it refuses: the host shows its box,
// the log says why.
TEST_F(ServeToHylafax, ReceiveFaxNowRefusedShowsTheHostsBoxAndTheLogSaysWhy) {
  WriteFile(folder_.Path() / "wrong-admin", "not-the-admin-password\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {"no modem", {}, "ReceiveFaxNow refused: no --answer-modem"},
      {"the server refuses",
       {"--answer-modem", "ttyS0", "--admin-password-file",
        (folder_.Path() / "wrong-admin").string()},
       "ReceiveFaxNow refused: "},
  };
  vcl::TDialogServiceScope realBoxes{vcl::platform::DefaultDialogService()};
  for (const auto& c : cases) {
    auto serve = Serve(ToServer(c.args));
    ASSERT_TRUE(serve->Serving()) << c.name << ": " << serve->Err();
    faxbridge::TovWinFax fax(nullptr);
    // The box as the user sees it, kept in the suite's build folder.
    const std::string shot = std::string(FAXBRIDGE_TEST_OUTPUT_DIR) + "/serve-receive-refused-" +
                             std::to_string(&c - cases) + ".png";
    const auto capture = testing_support::BoxAnswer::Run([shot](HWND box) {
      return testing_support::WritePng(testing_support::CaptureWindow(box), shot)
                 ? std::string()
                 : "cannot write " + shot;
    });
    testing_support::BoxDriver driver({capture.Then(testing_support::BoxAnswer::Press("OK"))});
    fax.ReceiveFaxNow();
    const auto seen = driver.Finish();
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].Text(), testing_support::kMacroError) << c.name;
    EXPECT_EQ(seen[0].problem, "") << c.name;
    EXPECT_EQ(serve->Stop(), 0) << serve->Err();
    EXPECT_TRUE(Holds(serve->Log(), c.reason)) << c.name << ":\n" << serve->Log();
    // The password is never shown.
    EXPECT_FALSE(Holds(serve->Log(), "not-the-admin-password")) << c.name;
  }
}

// Several hosts at once, each in a process of its own: every job delivered, none twice.
TEST_F(ServeToHylafax, SeveralHostsAtOnceLoseNoJobAndSendNoneTwice) {
  constexpr int kHosts = 4, kJobsEach = 25;
  auto serve = Serve(ToServer());
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::string subject = Unique("hosts");
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::vector<PROCESS_INFORMATION> hosts;
  for (int h = 0; h < kHosts; ++h) {
    const std::string value = std::to_string(kJobsEach) + "|" + subject + "-" + std::to_string(h) +
                              "|" + Letter().string();
    SetEnvironmentVariableA(kHostJobsVariable, value.c_str());
    std::string command =
        std::string("\"") + self + "\" --gtest_filter=ServeHost.SendsItsJobs --gtest_color=no";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    hosts.push_back(pi);
  }
  SetEnvironmentVariableA(kHostJobsVariable, nullptr);
  for (PROCESS_INFORMATION& pi : hosts) {
    DWORD code = 1;
    EXPECT_TRUE(PumpingUntilEnded(pi.hProcess, std::chrono::seconds(240)));
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  const auto jobs = JobFiles();
  ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kHosts * kJobsEach)) << serve->Err();
  std::set<std::string> ids;
  for (const std::string& job : jobs) {
    const auto delivered = Awaited(job, "delivered", std::chrono::seconds(120));
    ASSERT_TRUE(delivered) << job << "\n" << serve->Log();
    ASSERT_EQ(delivered->Delivery.JobIds.size(), 1u);
    EXPECT_TRUE(ids.insert(delivered->Delivery.JobIds[0]).second) << job;
  }
  for (int h = 0; h < kHosts; ++h)
    for (int j = 0; j < kJobsEach; ++j) {
      const std::string each = subject + "-" + std::to_string(h) + "-" + std::to_string(j);
      EXPECT_EQ(ServerJobsAbout(each).size(), 1u) << each;
    }
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
}

// The host of the test above, run in a process of its own: sends its jobs one after the other.
TEST(ServeHost, SendsItsJobs) {
  const char* value = std::getenv(kHostJobsVariable);
  if (value == nullptr) GTEST_SKIP() << "run by SeveralHostsAtOnceLoseNoJobAndSendNoneTwice";
  const std::string text = value;
  const std::size_t bar = text.find('|'), bar2 = text.find('|', bar + 1);
  const int jobs = std::stoi(text.substr(0, bar));
  const std::string subject = text.substr(bar + 1, bar2 - bar - 1);
  const fs::path letter = text.substr(bar2 + 1);
  for (int j = 0; j < jobs; ++j)
    EXPECT_FALSE(
        SendFax({"555-65-" + std::to_string(10 + j)}, subject + "-" + std::to_string(j), letter))
        << j;
}

// ReceiveFaxNow while the fax server is slow, and when it answers.

// A fax server that takes each connection and never says a word; sets `accepted` on each.
class SilentServer {
 public:
  explicit SilentServer(HANDLE accepted) : accepted_(accepted) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Woken now and then to see whether it is to stop: Wine's closesocket does not end an
    // accept() waiting on another thread.
    acceptor_ = std::thread([this] {
      while (!stopping_) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener_, &ready);
        timeval pause{0, 50000};
        if (select(0, &ready, nullptr, nullptr, &pause) != 1) continue;
        const SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        std::lock_guard lock(mutex_);
        taken_.push_back(s);
        SetEvent(accepted_);
      }
    });
  }
  ~SilentServer() {
    stopping_ = true;
    acceptor_.join();
    closesocket(listener_);
    for (SOCKET s : taken_) closesocket(s);
    WSACleanup();
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::uint16_t Port() const { return port_; }
  std::size_t Taken() {
    std::lock_guard lock(mutex_);
    return taken_.size();
  }

 private:
  HANDLE accepted_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::vector<SOCKET> taken_;
  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
};

// The host of the test below, in a process of its own: sends one job once the event is set.
constexpr const char* kLateHostVariable = "FAXBRIDGE_SERVE_TEST_LATE_HOST";

// The outcome of an asynchronous transaction, from the DDEML callback of the thread that asked.
struct AsyncOutcome {
  bool complete = false;
  bool acknowledged = false;
};
AsyncOutcome g_async;

HDDEDATA CALLBACK NoteCompletion(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR,
                                 ULONG_PTR) {
  if (type == XTYP_XACT_COMPLETE) g_async = {true, data != nullptr};
  return nullptr;
}

// Answers this thread's messages until `done` or 30 s have passed.
template <typename Done>
bool PumpingUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return done();
}

// The server is being asked to answer and says nothing: another host's job is taken meanwhile,
// the macro is refused at the deadline, and a host shows its box for it. (The asking host here
// is asynchronous: under Wine a host waiting in a synchronous transaction delays every other
// host's connect until it is answered, whatever the server does.)
TEST_F(ServeToHylafax, ReceiveFaxNowOnASilentServerHoldsUpNoOtherHost) {
  const fs::path admin = folder_.Path() / "admin";
  WriteFile(admin, "the-admin-password\n");
  const std::string eventName = Unique("faxbridge-answer-pending");
  HANDLE pending = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(pending, nullptr);
  auto silent = std::make_unique<SilentServer>(pending);
  auto serve =
      Serve({"--hylafax", "127.0.0.1:" + std::to_string(silent->Port()), "--user", "tester",
             "--answer-modem", "ttyS9", "--admin-password-file", admin.string()});
  ASSERT_TRUE(serve->Serving()) << serve->Err();

  // The other host, started first (a process takes a while to start under Wine), waits until
  // the server is being asked.
  const std::string subject = Unique("meanwhile");
  const std::string value = eventName + "|" + subject + "|" + Letter().string();
  SetEnvironmentVariableA(kLateHostVariable, value.c_str());
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command =
      std::string("\"") + self + "\" --gtest_filter=ServeHost.SendsAJobOnceTold --gtest_color=no";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION host{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &host));
  SetEnvironmentVariableA(kLateHostVariable, nullptr);

  DWORD instance = 0;
  ASSERT_EQ(DdeInitializeA(&instance, NoteCompletion, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
  HSZ service = DdeCreateStringHandleA(instance, "FAXMNG32", CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(instance, "CONTROL", CP_WINANSI);
  HCONV conv = DdeConnect(instance, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  std::string macro = "ReceiveFaxNow";
  g_async = {};
  DWORD transaction = 0;
  EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(macro.data()),
                                 static_cast<DWORD>(macro.size() + 1), conv, nullptr, 0,
                                 XTYP_EXECUTE, TIMEOUT_ASYNC, &transaction),
            nullptr);
  EXPECT_TRUE(PumpingUntil([] { return g_async.complete; }));
  EXPECT_FALSE(g_async.acknowledged);
  DWORD code = 1;
  EXPECT_TRUE(PumpingUntilEnded(host.hProcess, std::chrono::seconds(60)));
  GetExitCodeProcess(host.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(host.hThread);
  CloseHandle(host.hProcess);
  DdeDisconnect(conv);
  for (HSZ h : {service, topic}) DdeFreeStringHandle(instance, h);
  DdeUninitialize(instance);
  ASSERT_EQ(JobFiles().size(), 1u);
  {
    const std::string log = serve->Log();
    const auto taken = log.find(JobFiles()[0] + ": taken, 1 recipient");
    const auto refused =
        log.find("ReceiveFaxNow refused: the HylaFAX server did not answer within 4 s");
    ASSERT_NE(taken, std::string::npos) << log;
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_LT(taken, refused) << "the job waited for the server's answer:\n" << log;
  }

  // A host's own ReceiveFaxNow: its box.
  {
    vcl::TDialogServiceScope realBoxes{vcl::platform::DefaultDialogService()};
    testing_support::BoxDriver driver({testing_support::BoxAnswer::Press("OK")});
    faxbridge::TovWinFax fax(nullptr);
    fax.ReceiveFaxNow();
    const auto seen = driver.Finish();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text(), testing_support::kMacroError);
  }
  EXPECT_GE(silent->Taken(), 2u);
  // The server gone, the job's delivery in flight ends too, and serve stops at once.
  silent.reset();
  CloseHandle(pending);
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  const std::string log = serve->Log();
  std::size_t refusals = 0;
  for (auto at = log.find("ReceiveFaxNow refused: the HylaFAX server did not answer within 4 s");
       at != std::string::npos; at = log.find("ReceiveFaxNow refused", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 2u) << log;
  EXPECT_FALSE(Holds(log, "the-admin-password"));
}

// A host that gave up waiting for its ReceiveFaxNow and asks again on the same conversation while
// serve still holds the first: the second is refused at once, and the fax server asked once.
TEST_F(ServeToHylafax,
       ASecondReceiveFaxNowHeldOnTheSameConversationIsRefusedAndTheServerAskedOnce) {
  const fs::path admin = folder_.Path() / "admin";
  WriteFile(admin, "the-admin-password\n");
  HANDLE asked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(asked, nullptr);
  auto silent = std::make_unique<SilentServer>(asked);
  auto serve =
      Serve({"--hylafax", "127.0.0.1:" + std::to_string(silent->Port()), "--user", "tester",
             "--answer-modem", "ttyS9", "--admin-password-file", admin.string()});
  ASSERT_TRUE(serve->Serving()) << serve->Err();

  DWORD instance = 0;
  ASSERT_EQ(DdeInitializeA(&instance, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
  HSZ service = DdeCreateStringHandleA(instance, "FAXMNG32", CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(instance, "CONTROL", CP_WINANSI);
  HCONV conv = DdeConnect(instance, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  // The outcome of a ReceiveFaxNow waited for `timeoutMs`: DDE_FACK, or the DDEML error.
  const auto execute = [&](DWORD timeoutMs) {
    std::string macro = "ReceiveFaxNow";
    DWORD result = 0;
    const HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(macro.data()),
                                               static_cast<DWORD>(macro.size() + 1), conv, nullptr,
                                               0, XTYP_EXECUTE, timeoutMs, &result);
    return done != nullptr && (result & DDE_FACK) ? UINT{DDE_FACK} : DdeGetLastError(instance);
  };
  EXPECT_EQ(execute(500), UINT{DMLERR_EXECACKTIMEOUT});
  EXPECT_EQ(WaitForSingleObject(asked, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(execute(2000), UINT{DMLERR_NOTPROCESSED});
  EXPECT_TRUE(LogComesTo(*serve, "ReceiveFaxNow refused: the HylaFAX server did not answer",
                         std::chrono::seconds(10)))
      << serve->Log();
  EXPECT_EQ(silent->Taken(), 1u);
  DdeDisconnect(conv);
  for (HSZ h : {service, topic}) DdeFreeStringHandle(instance, h);
  DdeUninitialize(instance);
  silent.reset();
  CloseHandle(asked);
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
}

TEST(ServeHost, SendsAJobOnceTold) {
  const char* value = std::getenv(kLateHostVariable);
  if (value == nullptr) GTEST_SKIP() << "run by ReceiveFaxNowOnASilentServerHoldsUpNoOtherHost";
  const std::string text = value;
  const std::size_t bar = text.find('|'), bar2 = text.find('|', bar + 1);
  HANDLE told = OpenEventA(SYNCHRONIZE, FALSE, text.substr(0, bar).c_str());
  ASSERT_NE(told, nullptr);
  ASSERT_EQ(WaitForSingleObject(told, 60000), WAIT_OBJECT_0);
  CloseHandle(told);
  EXPECT_FALSE(SendFax({"555-67-01"}, text.substr(bar + 1, bar2 - bar - 1), text.substr(bar2 + 1)));
}

// The server takes the request: no box, and the modem is told (the password server's modem
// writes down what it is told, as faxgetty would read it).
TEST_F(ServeToHylafax, ReceiveFaxNowIsAcceptedWhenTheServerAnswers) {
  const auto server = testing_support::FindHylafaxServer(true);
  ASSERT_TRUE(server);
  const fs::path told = server->Spool.parent_path() / "modem-ttyS9";
  const auto answers = [&] {
    const std::string bytes = testing_support::ReadFileBytes(told);
    std::size_t n = 0;
    for (auto at = bytes.find("Aany"); at != std::string::npos; at = bytes.find("Aany", at + 1))
      ++n;
    return n;
  };
  const std::size_t before = answers();
  WriteFile(folder_.Path() / "password", server->Password + "\n");
  WriteFile(folder_.Path() / "admin", server->AdminPassword + "\n");
  auto serve = Serve({"--hylafax", server->Address.ToString(), "--user", server->User,
                      "--password-file", (folder_.Path() / "password").string(), "--answer-modem",
                      "ttyS9", "--admin-password-file", (folder_.Path() / "admin").string()});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  {
    vcl::TDialogServiceScope realBoxes{vcl::platform::DefaultDialogService()};
    testing_support::BoxDriver driver({});
    faxbridge::TovWinFax fax(nullptr);
    fax.ReceiveFaxNow();
    EXPECT_TRUE(driver.Finish().empty()) << "a box for a macro the server took";
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answers() == before && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(answers(), before + 1) << testing_support::ReadFileBytes(told);
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), "ReceiveFaxNow: modem ttyS9 of " + server->Address.ToString() +
                                      " asked to answer a call"))
      << serve->Log();
  EXPECT_FALSE(Holds(serve->Log(), server->AdminPassword));
}

// The password stored with serve --set-password, protected for the user, in an APPDATA of the
// test's own; neither a password file nor the environment gives one.
class ServeWithStoredPassword : public ServeToHylafax {
 protected:
  void SetUp() override {
    ServeToHylafax::SetUp();
    if (IsSkipped()) return;
    for (const char* name : {"APPDATA", "FAXBRIDGE_HYLAFAX_PASSWORD"}) {
      const DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
      std::string value(n, '\0');
      if (n > 0) value.resize(GetEnvironmentVariableA(name, value.data(), n));
      saved_.push_back({name, n > 0 ? std::optional(value) : std::nullopt});
    }
    fs::create_directories(appdata_);
    SetEnvironmentVariableA("APPDATA", appdata_.string().c_str());
    SetEnvironmentVariableA("FAXBRIDGE_HYLAFAX_PASSWORD", nullptr);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  }
  testing_support::ProgramRun SetPassword(const std::string& line) {
    return testing_support::RunProgram(FAXBRIDGE_EXE, {"serve", "--set-password"}, folder_.Path(),
                                       line);
  }
  // A host's job to the password server; the job file's name.
  std::string SendAJob() {
    faxbridge::TovWinFax fax(nullptr);
    testing_support::QueueWorkedExample(fax);
    fax.SetAttachment(Letter().string());
    EXPECT_FALSE(fax.SendFax());
    const auto jobs = JobFiles();
    return jobs.empty() ? "" : jobs[0];
  }
  fs::path appdata_ = folder_.Path() / "appdata";
  fs::path stored_ = appdata_ / "faxbridge" / "serve.password";
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Set through a pipe, the password is stored protected (its bytes are nowhere in the file),
// --settings says only that it is there, and serve logs in with it and delivers.
TEST_F(ServeWithStoredPassword, TheStoredPasswordLogsServeInAndTheJobIsDelivered) {
  const auto server = testing_support::FindHylafaxServer(true);
  ASSERT_TRUE(server);
  const testing_support::ProgramRun none = SetPassword("");
  EXPECT_EQ(none.status, 2) << none.err;
  EXPECT_TRUE(Holds(none.err, "no password given")) << none.err;
  EXPECT_FALSE(fs::exists(stored_));
  const testing_support::ProgramRun set = SetPassword(server->Password + "\r\n");
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_TRUE(Holds(set.out, "stored, protected for this user, in " + stored_.string())) << set.out;
  const std::string blob = testing_support::ReadFileBytes(stored_);
  ASSERT_FALSE(blob.empty());
  EXPECT_FALSE(Holds(blob, server->Password));
  const testing_support::ProgramRun shown =
      testing_support::RunProgram(FAXBRIDGE_EXE, {"serve", "--settings"}, folder_.Path());
  EXPECT_TRUE(Holds(shown.out, "a protected password is stored in " + stored_.string()))
      << shown.out;
  EXPECT_FALSE(Holds(shown.out + set.out + set.err, server->Password));

  auto serve = Serve({"--hylafax", server->Address.ToString(), "--user", server->User});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::string job = SendAJob();
  ASSERT_FALSE(job.empty());
  const auto stored = Awaited(job, "delivered", std::chrono::seconds(60));
  ASSERT_TRUE(stored) << serve->Log();
  ASSERT_FALSE(stored->Delivery.JobIds.empty());
  EXPECT_FALSE(server->JobFile(stored->Delivery.JobIds[0]).empty());
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_FALSE(Holds(serve->Log() + serve->Err(), server->Password));
}

// A wrong stored password: serve logs the server's refusal and never shows the password.
TEST_F(ServeWithStoredPassword, AWrongStoredPasswordIsRefusedByTheServerUnshown) {
  const auto server = testing_support::FindHylafaxServer(true);
  ASSERT_TRUE(server);
  const std::string wrong = "not-" + server->Password + "-at-all";
  ASSERT_EQ(SetPassword(wrong + "\n").status, 0);
  auto serve = Serve({"--hylafax", server->Address.ToString(), "--user", server->User});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const std::string job = SendAJob();
  ASSERT_FALSE(job.empty());
  EXPECT_TRUE(LogComesTo(*serve, "530", std::chrono::seconds(60))) << serve->Log();
  serve->Stop();
  EXPECT_FALSE(Holds(serve->Log() + serve->Err(), wrong));
  EXPECT_FALSE(Holds(serve->Log() + serve->Err(), server->Password));
}

}  // namespace
