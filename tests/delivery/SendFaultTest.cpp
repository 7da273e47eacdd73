// faxbridge send --hylafax under faults, at a bounded scale: a few hundred recipients a run,
// through a proxy that cuts a connection or lets the test end one of the server's daemons at a
// JSUBM chosen by a fixed seed. Once the command has ended (every session with it), what it said
// (its exit status, the ids it printed or named as left) is compared with the server's own queue:
// its spool's job files and faxstat. No job may be lost, left unnamed or made twice.
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "RunProgram.h"
#include "TcpProxy.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr int kRecipients = 200;

// The ids of a "faxbridge: to remove them: faxbridge cancel ..." line, and the line's words
// after "faxbridge"; empty when there is none.
struct CancelLine {
  std::vector<std::string> args;
  std::set<std::string> ids;
};
CancelLine FindCancelLine(const std::string& err) {
  CancelLine line;
  const std::string mark = "faxbridge: to remove them: faxbridge ";
  const auto at = err.find(mark);
  if (at == std::string::npos) return line;
  std::istringstream words(err.substr(at + mark.size(), err.find('\n', at) - at - mark.size()));
  for (std::string word; words >> word;) line.args.push_back(word);
  for (std::size_t i = 1; i < line.args.size(); ++i) {
    if (line.args[i].starts_with("--")) {
      ++i;
      continue;
    }
    line.ids.insert(line.args[i]);
  }
  return line;
}

class SendUnderFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FindHylafaxServer(false)) GTEST_SKIP() << "no HylaFAX server for the tests";
    dir_ = TestFolder("send-faults");
    fs::create_directories(dir_ / "daemons");
    const ProgramRun start = Script({"start", Spool(), Portfile()});
    ASSERT_EQ(start.status, 0) << start.err;
    server_.Address = {"127.0.0.1", static_cast<std::uint16_t>(
                                        std::stoi(ReadFileBytes(dir_ / "server" / "port")))};
    server_.Spool = dir_ / "server" / "spool";
    WriteFileBytes(dir_ / "letter.ps", "%!PS-Adobe-3.0\nshowpage\n");
  }
  void TearDown() override {
    if (!server_.Spool.empty()) Script({"stop", Spool()});
  }

  std::string Spool() const { return (dir_ / "server" / "spool").string(); }
  std::string Portfile() const { return (dir_ / "server" / "port").string(); }
  ProgramRun Script(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {FAXBRIDGE_HYLAFAX_SCRIPT};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/bin/bash", all, dir_ / "daemons");
  }

  ProgramRun Send(std::uint16_t port, const std::vector<std::string>& numbers) const {
    std::vector<std::string> args = {"send", "--hylafax", "127.0.0.1:" + std::to_string(port),
                                     "--user", "tester"};
    for (const auto& number : numbers) args.insert(args.end(), {"--to", number});
    args.insert(args.end(), {"--attachment", (dir_ / "letter.ps").string()});
    return RunProgram(FAXBRIDGE_EXE, args, dir_);
  }

  // The send queue's jobs for these numbers, read from the spool's job files; faxstat must list
  // the same jobs.
  std::map<std::string, std::vector<std::string>> Queued(const std::set<std::string>& numbers) {
    std::map<std::string, std::vector<std::string>> queued;
    std::set<std::string> ids;
    for (const auto& name : FileNamesIn(server_.Spool / "sendq")) {
      if (!name.starts_with("q")) continue;
      const auto file = server_.JobFile(name.substr(1));
      if (file.count("number") && numbers.contains(file.at("number"))) {
        queued[file.at("number")].push_back(name.substr(1));
        ids.insert(name.substr(1));
      }
    }
    const std::string listing = server_.Faxstat("-s", dir_ / "daemons").value_or("");
    std::set<std::string> listed;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string id;
      words >> id;
      if (ids.contains(id)) listed.insert(id);
    }
    EXPECT_EQ(listed, ids) << "faxstat and the job files differ:\n" << listing;
    return queued;
  }

  fs::path dir_;
  HylafaxServer server_;
};

TEST_F(SendUnderFaults, WhatTheCommandSaysIsWhatTheServerHolds) {
  enum class Fault { None, AnswerLost, CutBefore, SchedulerKilled, ServerKilled };
  const struct {
    const char* name;
    Fault fault;
  } cases[] = {
      {"no fault", Fault::None},
      {"the answer to a JSUBM lost", Fault::AnswerLost},
      {"the connection cut before a JSUBM", Fault::CutBefore},
      {"faxq ended before a JSUBM", Fault::SchedulerKilled},
      {"hfaxd ended before a JSUBM", Fault::ServerKilled},
  };
  std::mt19937 seeded(32);
  std::uniform_int_distribution<int> place(1, kRecipients);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.name);
    std::vector<std::string> numbers;
    for (int i = 0; i < kRecipients; ++i)
      numbers.push_back("555-" + std::to_string(k) + "-" + std::to_string(1000 + i));
    const std::set<std::string> numberSet(numbers.begin(), numbers.end());

    TcpProxy proxy(server_.Address.Port);
    ASSERT_TRUE(proxy.Up());
    const int at = place(seeded);
    switch (c.fault) {
      case Fault::None:
        break;
      case Fault::AnswerLost:
        proxy.CutAtJsubm(at, TcpProxy::Cut::AfterJsubm);
        break;
      case Fault::CutBefore:
        proxy.CutAtJsubm(at, TcpProxy::Cut::BeforeJsubm);
        break;
      case Fault::SchedulerKilled:
      case Fault::ServerKilled:
        proxy.AtJsubm(at, [&, daemon = c.fault == Fault::ServerKilled ? "hfaxd" : "faxq"] {
          EXPECT_EQ(Script({"kill", Spool(), daemon}).status, 0);
        });
        break;
    }
    const ProgramRun run = Send(proxy.Port(), numbers);
    proxy.Down();
    const bool serverFault = c.fault == Fault::SchedulerKilled || c.fault == Fault::ServerKilled;
    if (serverFault) {
      // faxstat asks hfaxd: the daemon ended comes back before the queue is read.
      const ProgramRun resume = Script({"resume", Spool(), Portfile()});
      ASSERT_EQ(resume.status, 0) << resume.err;
    }
    // The command has ended, and with it every session it opened.
    const auto queued = Queued(numberSet);
    int lost = 0, left = 0, doubled = 0;
    for (const auto& [number, ids] : queued)
      if (ids.size() > 1) ++doubled;
    if (c.fault == Fault::None) {
      EXPECT_EQ(run.status, 0) << run.err;
      const auto printed = JobsPrinted(run.out);
      EXPECT_EQ(printed.size(), numbers.size());
      for (const auto& number : numbers) {
        const auto found = queued.find(number);
        const bool held = found != queued.end() && printed.count(number) &&
                          std::find(found->second.begin(), found->second.end(),
                                    printed.at(number)) != found->second.end();
        if (!held) ++lost;
      }
    } else {
      // All or nothing: what stays is exactly what the command names, with the line that
      // removes it.
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_TRUE(JobsPrinted(run.out).empty()) << run.out;
      const CancelLine cancel = FindCancelLine(run.err);
      std::set<std::string> held;
      for (const auto& [number, ids] : queued) held.insert(ids.begin(), ids.end());
      for (const auto& id : held)
        if (!cancel.ids.contains(id)) ++left;
      for (const auto& id : cancel.ids)
        if (!held.contains(id)) ++lost;  // named as queued, but not
      EXPECT_EQ(!cancel.ids.empty(), serverFault) << run.err;
      EXPECT_EQ(run.err.find(" were removed") != std::string::npos, !serverFault) << run.err;
      if (serverFault) {
        ASSERT_FALSE(cancel.args.empty());
        // The line names the proxy: the same command, to the server itself.
        std::vector<std::string> args = cancel.args;
        const auto server = std::find(args.begin(), args.end(), "--hylafax");
        ASSERT_NE(server, args.end());
        *(server + 1) = server_.Address.ToString();
        const ProgramRun removal = RunProgram(FAXBRIDGE_EXE, args, dir_);
        EXPECT_EQ(removal.status, 0) << removal.err;
        EXPECT_TRUE(Queued(numberSet).empty());
      }
    }
    EXPECT_EQ(lost, 0) << run.err;
    EXPECT_EQ(left, 0) << run.err;
    EXPECT_EQ(doubled, 0) << run.err;
  }
}

}  // namespace
