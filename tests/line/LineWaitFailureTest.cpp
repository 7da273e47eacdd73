// send --wait on a line whose receiver does not answer: the wait ends when the server gives the
// job up, with exit status 1 and the server's reason, as A's own job file holds it; status --job
// says the same, and nothing is said to be sent.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FaxLine.h"
#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "RunProgram.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

TEST(LineWaitDown, TheWaitEndsWithTheServersReasonAndExitStatusOne) {
  const auto found = FindFaxLine("down");
  if (!found) GTEST_SKIP() << "no fax line (FAXBRIDGE_FAX_LINE_DIR)";
  const FaxLine& line = *found;
  const fs::path dir = TestFolder("line-wait-down");
  ASSERT_TRUE(line.WaitIdle(line.A)) << line.ModemState(line.A);
  // B's modem ended (again, where another test ended it already): no call is answered.
  const ProgramRun stopped = RunProgram(
      "/bin/bash", {FAXBRIDGE_FAX_LINE_SCRIPT, "stop-modem", line.Dir.string(), "b"}, dir);
  ASSERT_EQ(stopped.status, 0) << stopped.err;

  WriteFileBytes(dir / "letter.txt", "Dear Sir,\r\nthe figures are attached.\r\n");
  const ProgramRun run =
      RunProgram(FAXBRIDGE_EXE,
                 {"send", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--to",
                  "555-01-23", "--attachment", (dir / "letter.txt").string(), "--transcript",
                  (dir / "transcript.jsonl").string(), "--wait", "--wait-timeout", "12m"},
                 dir, std::chrono::minutes(13));
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 1u) << run.out;
  const std::string id = jobs.begin()->second;
  EXPECT_EQ(run.status, 1) << run.err;

  // A gave it up: its reason is the one the command gave.
  const auto done = line.FinishedJob(id, 30);
  ASSERT_FALSE(done.empty()) << "job " << id << " not finished when --wait ended";
  EXPECT_EQ(done.at("state"), "8");
  const std::string reason = done.at("status");
  ASSERT_FALSE(reason.empty());
  EXPECT_NE(run.err.find("555-01-23 (job " + id + "): failed: " + reason), std::string::npos)
      << reason << " in " << run.err;
  EXPECT_NE(run.out.find("555-01-23: failed, 0 of"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("sent"), std::string::npos) << run.out;

  const ProgramRun status = RunProgram(
      FAXBRIDGE_EXE,
      {"status", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--job", id, "--json"},
      dir);
  ASSERT_EQ(status.status, 0) << status.err;
  const auto object = nlohmann::json::parse(status.out);
  EXPECT_EQ(object.at("result"), "failed");
  EXPECT_EQ(object.at("reason"), reason);
  EXPECT_EQ(object.at("pages_sent"), 0);
  EXPECT_EQ(object.at("receiver"), "");
  EXPECT_GE(object.at("dials").get<int>(), 2) << "tried again";
}

}  // namespace
