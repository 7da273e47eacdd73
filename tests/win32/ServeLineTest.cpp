// faxbridge.exe serve on the fax line of this machine (scripts/fax-line.sh, the fixture
// "fax_line_serve"): a host's job over real DDEML crosses the line into the receiver's queue, and
// a receiver that answers no call by itself answers the one it lets ring on ReceiveFaxNow. What
// arrived is read in the receiver's spool: its receive queue and its transfer log.
// FaxLine.h (winsock2.h) before windows.h, which would bring the older winsock.h.
#include "FaxLine.h"
// after FaxLine.h
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>
#include <winfax/StoredJob.h>

#include "BoxDriver.h"
#include "Files.h"
#include "RunProgram.h"
#include "ScratchFolder.h"
#include "ServeProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Waits for `done` to hold, polling; whether it did within the time.
template <typename Condition>
bool Within(std::chrono::seconds time, Condition done) {
  const auto until = std::chrono::steady_clock::now() + time;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

// The receiver's transfer log line of a received fax (its RECV line naming the file), split at
// its tabs: [4] the file, [8] the sender's identity (TSI), [10] the pages.
std::vector<std::string> ReceivedEntry(const FaxLine& line, const std::string& name) {
  for (auto& fields : ReceivedEntries(line))
    if (fields.size() > 10 && fields[4] == "recvq/" + name) return fields;
  return {};
}

// The calls that rang the receiver's modem so far (its modem's log).
std::size_t CallsRung(const FaxLine& line) {
  const std::string log = ReadFileBytes(line.B.Spool.parent_path() / "iaxmodem.log");
  std::size_t n = 0;
  for (auto at = log.find("Incoming call"); at != std::string::npos;
       at = log.find("Incoming call", at + 1))
    ++n;
  return n;
}

class ServeOnTheLine : public ::testing::Test {
 protected:
  void UseLine(const std::string& name) {
    const auto line = FindFaxLine(name);
    if (!line) GTEST_SKIP() << "no fax line (FAXBRIDGE_FAX_LINE_DIR)";
    line_ = *line;
    ASSERT_TRUE(line_.WaitIdle(line_.A) && line_.WaitIdle(line_.B))
        << line_.ModemState(line_.A) << " / " << line_.ModemState(line_.B);
  }
  std::unique_ptr<ServeProcess> Serve(const std::vector<std::string>& args) {
    return std::make_unique<ServeProcess>(
        outbox_, log_, args, folder_.Path() / ("serve-" + std::to_string(++runs_) + ".err"));
  }
  fs::path Letter() {
    const fs::path letter = folder_.Path() / "letter.ps";
    std::ofstream(letter, std::ios::binary)
        << "%!PS-Adobe-3.0\n/Helvetica findfont 36 scalefont setfont\n"
           "72 600 moveto (A letter over the line) show showpage\n";
    return letter;
  }

  FaxLine line_;
  ScratchFolder folder_{"serve-line"};
  fs::path outbox_ = folder_.Path() / "outbox";
  fs::path log_ = folder_.Path() / "serve.log";
  int runs_ = 0;
};

TEST_F(ServeOnTheLine, AHostsJobCrossesTheLineIntoTheReceiversQueue) {
  UseLine("serve");
  auto serve = Serve({"--hylafax", line_.A.Address.ToString(), "--user", "tester"});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const auto before = line_.Received();
  {
    faxbridge::TovWinFax fax(nullptr);
    fax.SetFaxNo("555-01-23");
    fax.SetSubject("Over the line");
    fax.AddRecipient();
    fax.SetAttachment(Letter().string());
    EXPECT_FALSE(fax.SendFax());
  }
  // serve hands the job to A, which sends it; a call cut short is tried again.
  std::string id;
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
    for (const std::string& name : FileNamesIn(outbox_)) {
      if (!name.starts_with("job-") || !name.ends_with(".json")) continue;
      try {
        const auto stored = winfax::ReadStoredJob(outbox_ / name);
        if (stored.Delivery.State == "delivered" && stored.Delivery.JobIds.size() == 1)
          id = stored.Delivery.JobIds[0];
      } catch (const std::exception&) {
        // not written yet
      }
    }
    return !id.empty();
  })) << serve->Log();
  auto done = line_.FinishedJob(id, 600);
  ASSERT_FALSE(done.empty()) << "job " << id << " not finished";
  EXPECT_EQ(done["state"], "7") << done["status"];
  EXPECT_EQ(done["npages"], "1");
  EXPECT_EQ(done["csi"], "faxline B");
  EXPECT_EQ(done["regarding"], "Over the line");

  // B holds the page, from A.
  const auto received = line_.ReceivedSince(before);
  ASSERT_FALSE(received.empty());
  bool whole = false;
  for (const auto& name : received) {
    const auto entry = ReceivedEntry(line_, name);
    ASSERT_FALSE(entry.empty()) << name;
    EXPECT_EQ(entry[8], "\"faxline A\"") << name;
    whole = whole || entry[10] == "1";
    EXPECT_TRUE(ReadFileBytes(line_.B.Spool / "recvq" / name).starts_with("II*")) << name;
  }
  EXPECT_TRUE(whole) << "no fax of the page";
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), ": delivered, server job " + id)) << serve->Log();
}

// B answers no call by itself: A's first call rings unanswered and nothing arrives; the host's
// ReceiveFaxNow, through serve whose answer modem is B's, has B answer the next.
TEST_F(ServeOnTheLine, TheReceiverAnswersTheCallItLetsRingOnlyOnReceiveFaxNow) {
  UseLine("manual");
  const std::string modem = [this] {
    std::string name = ReadFileBytes(line_.B.Spool.parent_path() / "modem");
    std::erase(name, '\n');
    return name;
  }();
  const fs::path admin = folder_.Path() / "admin";
  std::ofstream(admin, std::ios::binary) << ReadFileBytes(line_.Dir / "b" / "admin") << "\n";
  auto serve = Serve({"--hylafax", line_.B.Address.ToString(), "--user", "tester", "--answer-modem",
                      modem, "--admin-password-file", admin.string()});
  ASSERT_TRUE(serve->Serving()) << serve->Err();

  const auto before = line_.Received();
  const std::size_t rung = CallsRung(line_);
  const ProgramRun sent =
      RunProgram(FAXBRIDGE_EXE,
                 {"send", "--hylafax", line_.A.Address.ToString(), "--user", "tester", "--to",
                  "555-02-34", "--attachment", Letter().string(), "--transcript",
                  (folder_.Path() / "transcript.jsonl").string()},
                 folder_.Path());
  ASSERT_EQ(sent.status, 0) << sent.err;
  const auto jobs = JobsPrinted(sent.out);
  ASSERT_EQ(jobs.size(), 1u) << sent.out;
  const std::string id = jobs.begin()->second;

  // The first call rings and is given up unanswered.
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return CallsRung(line_) > rung; }));
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
    const auto job = line_.A.JobFile(id);
    return job.contains("totdials") && job.at("totdials") != "0" && job.contains("state") &&
           job.at("state") != "6";
  })) << line_.A.JobFile(id)["status"];
  EXPECT_TRUE(line_.ReceivedSince(before).empty()) << "a call answered without ReceiveFaxNow";

  // The next call: answered on the host's ReceiveFaxNow.
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return CallsRung(line_) > rung + 1; }))
      << line_.A.JobFile(id)["status"];
  {
    vcl::TDialogServiceScope realBoxes{vcl::platform::DefaultDialogService()};
    BoxDriver driver({});
    faxbridge::TovWinFax fax(nullptr);
    fax.ReceiveFaxNow();
    EXPECT_TRUE(driver.Finish().empty()) << "a box for a macro the server took";
  }
  auto done = line_.FinishedJob(id, 600);
  ASSERT_FALSE(done.empty()) << "job " << id << " not finished";
  EXPECT_EQ(done["state"], "7") << done["status"];
  const auto received = line_.ReceivedSince(before);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(ReceivedEntry(line_, received.back())[8], "\"faxline A\"");
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), "ReceiveFaxNow: modem " + modem + " of " +
                                      line_.B.Address.ToString() + " asked to answer a call"))
      << serve->Log();
}

}  // namespace
