// The component against a winfaxsim.exe that hangs, dies, restarts or is shared.
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/win32/DdemlTestHooks.h>

#include "BoxTexts.h"
#include "SampleJobs.h"
#include "SimulatedWinFax.h"
#include "TestSupport.h"
#include "WinFaxSimProcess.h"

namespace {

using faxbridge::TovWinFax;
using testing_support::FaxNumbersIn;
using testing_support::WinFaxSimProcess;
using namespace testing_support::transcript;
using testing_support::Queue;
using Clock = std::chrono::steady_clock;

using testing_support::kLinkError;
using testing_support::kPokeError;

// Lets the thread's windows see what has arrived (a late acknowledgement, say).
void PumpFor(std::chrono::milliseconds span) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

// Sets the DDE timeout for the life of a scope.
class DdeTimeout {
 public:
  explicit DdeTimeout(unsigned ms) { vcl::SetDdeTimeout(ms); }
  ~DdeTimeout() { vcl::SetDdeTimeout(vcl::kDefaultDdeTimeoutMs); }
};

class WinFaxFaults : public ::testing::Test {
 protected:
  void ExpectClean(const TovWinFax& fax) {
    EXPECT_EQ(fax.RecipientCount(), 0);
    EXPECT_FALSE(fax.Prepared());
    EXPECT_EQ(fax.TransmitConv(), nullptr);
    EXPECT_EQ(fax.ControlConv(), nullptr);
    EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 0);
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& e : dialogs_->Entries()) texts.push_back(e.text);
    return texts;
  }
  testing_support::RecordedDialogs dialogs_;
};

// An outbox that cannot be written fails the job in the transcript, and winfaxsim.exe goes on:
// once the way is clear it hands the next job over, and it stops cleanly.
TEST_F(WinFaxFaults, AnOutboxThatCannotBeWrittenFailsTheJobAndTheServerGoesOn) {
  WinFaxSimProcess sim;
  ASSERT_TRUE(sim.Started());
  std::ofstream(sim.OutboxFolder(), std::ios::binary) << "not a folder";
  const auto jobLines = [&] {
    std::vector<std::string> jobs;
    for (const std::string& line : sim.Transcript())
      if (line.find("\"event\":\"job\"") != std::string::npos) jobs.push_back(line);
    return jobs;
  };
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  EXPECT_FALSE(fax.SendFax());
  for (int i = 0; i < 500 && jobLines().empty(); ++i) PumpFor(std::chrono::milliseconds(10));
  ASSERT_EQ(jobLines().size(), 1u);
  EXPECT_EQ(jobLines()[0].substr(0, FailedHead(1).size()), FailedHead(1));

  std::filesystem::remove(sim.OutboxFolder());
  Queue(fax, {"2"});
  EXPECT_FALSE(fax.SendFax());
  EXPECT_TRUE(dialogs_->Entries().empty());
  ExpectClean(fax);
  EXPECT_TRUE(sim.Stop());
  const std::vector<std::string> jobs = jobLines();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1], HandedOver(3, "job-0001.json"));
  EXPECT_EQ(sim.OutboxFiles(), std::vector<std::string>{"job-0001.json"});
}

// The server dies in the middle of a job: one box after the timeout, no hang, nothing left open.
TEST_F(WinFaxFaults, AServerDyingMidJobCostsOneBoxAndLeavesNothingOpen) {
  DdeTimeout timeout(1000);
  WinFaxSimProcess sim("--exit-after-pokes 2");
  ASSERT_TRUE(sim.Started());
  TovWinFax fax(nullptr);
  Queue(fax, {"1", "2", "3", "4", "5"});
  const auto start = Clock::now();
  EXPECT_TRUE(fax.SendFax());
  // No hang: the failing poke gives up after the timeout (a generous bound, not a speed goal).
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kPokeError}));
  ExpectClean(fax);
  EXPECT_FALSE(sim.Stop());  // it died
  EXPECT_TRUE(sim.OutboxFiles().empty());
}

// A server slower than the timeout: a refusal, and its late answer changes nothing.
TEST_F(WinFaxFaults, AServerSlowerThanTheTimeoutRefusesAndItsLateAnswerChangesNothing) {
  WinFaxSimProcess sim("--delay 700");
  ASSERT_TRUE(sim.Started());
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  {
    DdeTimeout timeout(150);
    EXPECT_FALSE(fax.PrepareFax());
  }
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kPokeError}));
  EXPECT_FALSE(fax.Prepared());
  PumpFor(std::chrono::milliseconds(1500));  // the late acknowledgement arrives meanwhile
  EXPECT_EQ(dialogs_->Entries().size(), 1u);
  EXPECT_FALSE(fax.Prepared());

  // With patience the same queue goes through whole, on a new conversation.
  dialogs_->Clear();
  EXPECT_FALSE(fax.SendFax());
  EXPECT_TRUE(BoxTexts().empty());
  ExpectClean(fax);
  EXPECT_TRUE(sim.Stop());
  ASSERT_EQ(sim.OutboxFiles(), (std::vector<std::string>{"job-0001.json"}));
  const auto lines = sim.Transcript();
  EXPECT_EQ(lines[0], Connect(1, "TRANSMIT"));
  EXPECT_TRUE(WinFaxSimProcess::OpenConversations(lines).empty());
}

// WinFax absent, then started; then killed and restarted: the same process reaches it.
TEST_F(WinFaxFaults, WinFaxStartedOrRestartedLaterIsReachedWithoutRestartingTheHost) {
  DdeTimeout timeout(1000);
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  EXPECT_TRUE(fax.SendFax());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kLinkError}));
  ExpectClean(fax);

  {
    WinFaxSimProcess sim;
    ASSERT_TRUE(sim.Started());
    dialogs_->Clear();
    Queue(fax, {"2"});
    EXPECT_FALSE(fax.SendFax());
    EXPECT_TRUE(BoxTexts().empty());
    // A job prepared when it is killed.
    Queue(fax, {"3"});
    ASSERT_TRUE(fax.PrepareFax());
    sim.Kill();
    ASSERT_EQ(sim.OutboxFiles(), (std::vector<std::string>{"job-0001.json"}));
  }
  EXPECT_TRUE(fax.SendFax());
  EXPECT_EQ(dialogs_->Entries().size(), 1u);
  ExpectClean(fax);

  WinFaxSimProcess again;
  ASSERT_TRUE(again.Started());
  dialogs_->Clear();
  Queue(fax, {"4"});
  EXPECT_FALSE(fax.SendFax());
  EXPECT_TRUE(BoxTexts().empty());
  ExpectClean(fax);
  EXPECT_TRUE(again.Stop());
  ASSERT_EQ(again.OutboxFiles(), (std::vector<std::string>{"job-0001.json"}));
  EXPECT_EQ(FaxNumbersIn(again.ReadOutbox("job-0001.json")), std::vector<std::string>{"4"});
}

// Two components with jobs prepared at once over DDEML: each job is handed over whole.
TEST_F(WinFaxFaults, TwoJobsPreparedAtOnceAreEachHandedOverWhole) {
  WinFaxSimProcess sim;
  ASSERT_TRUE(sim.Started());
  TovWinFax first(nullptr), second(nullptr);
  Queue(first, {"11", "12"});
  Queue(second, {"21"});
  first.SetSubject("first");
  ASSERT_TRUE(first.PrepareFax());
  ASSERT_TRUE(second.PrepareFax());
  EXPECT_FALSE(second.SendFax());
  EXPECT_TRUE(first.Prepared());
  EXPECT_FALSE(first.SendFax());
  EXPECT_TRUE(dialogs_->Entries().empty());
  ExpectClean(first);
  ExpectClean(second);
  EXPECT_TRUE(sim.Stop());
  ASSERT_EQ(sim.OutboxFiles(), (std::vector<std::string>{"job-0001.json", "job-0002.json"}));
  using Numbers = std::vector<std::string>;
  EXPECT_EQ(FaxNumbersIn(sim.ReadOutbox("job-0001.json")), (Numbers{"21"}));  // the second's
  EXPECT_EQ(FaxNumbersIn(sim.ReadOutbox("job-0002.json")), (Numbers{"11", "12"}));
}

// What a process holds, read through probes that work on Windows and under Wine alike: a new
// handle or window takes the lowest free slot, so its value climbs when slots leak.
struct Usage {
  std::uintptr_t nextHandle = 0;
  std::uintptr_t nextWindow = 0;  // the calling process only
  SIZE_T committedBytes = 0;
};

std::uintptr_t NextHandle(HANDLE process) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE there = nullptr;
  DuplicateHandle(GetCurrentProcess(), event, process, &there, 0, FALSE, DUPLICATE_SAME_ACCESS);
  CloseHandle(event);
  DuplicateHandle(process, there, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
  return reinterpret_cast<std::uintptr_t>(there);
}

std::uintptr_t NextWindow() {
  HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  DestroyWindow(window);
  return reinterpret_cast<std::uintptr_t>(window) & 0xFFFF;
}

Usage UsageOf(HANDLE process, bool windows) {
  Usage u;
  u.nextHandle = NextHandle(process);
  if (windows) u.nextWindow = NextWindow();
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(process, &pmc, sizeof pmc)) u.committedBytes = pmc.PagefileUsage;
  return u;
}

// The next free global atom: it moves up when atoms leak.
unsigned NextAtom(const char* probe) {
  const ATOM atom = GlobalAddAtomA(probe);
  GlobalDeleteAtom(atom);
  return atom;
}

void Cycle() {
  vcl::TDdeClientConv conv(nullptr);
  conv.SetConnectMode(vcl::TDataMode::ddeManual);
  conv.SetLink("FAXMNG32", "TRANSMIT");
  ASSERT_TRUE(conv.OpenLink());
  ASSERT_TRUE(conv.PokeData("sendfax", "resolution(\"LOW\")"));
  conv.CloseLink();
}

// Many connect / poke / disconnect cycles leave no handles, atoms or memory behind.
TEST_F(WinFaxFaults, AThousandCyclesLeaveNoHandlesAtomsOrMemoryBehind) {
  WinFaxSimProcess sim;
  ASSERT_TRUE(sim.Started());
  for (int i = 0; i < 50; ++i) Cycle();
  const Usage clientBefore = UsageOf(GetCurrentProcess(), true);
  const Usage serverBefore = UsageOf(sim.Process(), false);
  const unsigned atomBefore = NextAtom("faxbridge-atom-probe-before");
  for (int i = 0; i < 1000 && !HasFatalFailure(); ++i) Cycle();
  const Usage clientAfter = UsageOf(GetCurrentProcess(), true);
  const Usage serverAfter = UsageOf(sim.Process(), false);
  const unsigned atomAfter = NextAtom("faxbridge-atom-probe-after");

  for (const auto& [before, after] :
       {std::pair{clientBefore, clientAfter}, std::pair{serverBefore, serverAfter}}) {
    EXPECT_LE(after.nextHandle, before.nextHandle + 40);  // handle values step by 4
    // A few DDE windows of the last cycles may still be closing; a leak would cost 1,000.
    EXPECT_LE(after.nextWindow, before.nextWindow + 50);
    EXPECT_LE(after.committedBytes, before.committedBytes + 2 * 1024 * 1024);
  }
  EXPECT_LE(atomAfter, atomBefore + 10);
  EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 0);
  EXPECT_TRUE(sim.Stop());
  EXPECT_TRUE(WinFaxSimProcess::OpenConversations(sim.Transcript()).empty());
}

// A conversation makes its item's string handle once, again only for another item, and frees
// it when it ends, whichever way: closed, or lost with its server.
TEST_F(WinFaxFaults, TheItemsStringHandleGoesWithItsConversation) {
  const char* kText = "resolution(\"LOW\")";
  for (const bool serverDies : {false, true}) {
    SCOPED_TRACE(serverDies ? "the server dies" : "closed");
    WinFaxSimProcess sim;
    ASSERT_TRUE(sim.Started());
    vcl::TDdeClientConv conv(nullptr);
    conv.SetConnectMode(vcl::TDataMode::ddeManual);
    conv.SetLink("FAXMNG32", "TRANSMIT");
    ASSERT_TRUE(conv.OpenLink());
    EXPECT_TRUE(conv.PokeData("sendfax", kText));
    EXPECT_TRUE(conv.PokeData("sendfax", kText));
    EXPECT_EQ(vcl::win32::DdemlItemStringHandles(), 1);
    EXPECT_FALSE(conv.PokeData("other", kText));  // refused: not the item WinFax takes
    EXPECT_EQ(vcl::win32::DdemlItemStringHandles(), 1);
    if (serverDies) {
      sim.Kill();
      EXPECT_FALSE(conv.PokeData("sendfax", kText));
    } else {
      conv.CloseLink();
    }
    EXPECT_EQ(vcl::win32::DdemlItemStringHandles(), 0);
    EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 0);
    if (!serverDies) {
      EXPECT_TRUE(sim.Stop());
    }
  }
}

}  // namespace
