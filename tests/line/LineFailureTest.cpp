// A fax line whose receiver does not answer: the job is tried again and finally fails with the
// server's reason. send --wait ends then, with exit status 1 and that reason, as A's own job file
// holds it; status and status --job say the same, and nothing says it was sent.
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

TEST(LineDown, TheJobIsTriedAgainAndFailsWithTheServersReasonNothingReportedSent) {
  const auto found = FindFaxLine("down");
  if (!found) GTEST_SKIP() << "no fax line (FAXBRIDGE_FAX_LINE_DIR)";
  const FaxLine& line = *found;
  const fs::path dir = TestFolder("line-down");
  ASSERT_TRUE(line.WaitIdle(line.A)) << line.ModemState(line.A);
  const ProgramRun stopped = RunProgram(
      "/bin/bash", {FAXBRIDGE_FAX_LINE_SCRIPT, "stop-modem", line.Dir.string(), "b"}, dir);
  ASSERT_EQ(stopped.status, 0) << stopped.err;

  WriteFileBytes(dir / "letter.txt", "Dear Sir,\r\nthe figures are attached.\r\n");
  ProgramSetup setup;
  setup.limit = std::chrono::minutes(13);
  const ProgramRun run =
      RunProgram(FAXBRIDGE_EXE,
                 {"send", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--to",
                  "555-01-23", "--attachment", (dir / "letter.txt").string(), "--transcript",
                  (dir / "transcript.jsonl").string(), "--wait", "--wait-timeout", "12m"},
                 dir, setup);
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 1u) << run.out;
  const std::string id = jobs.begin()->second;
  EXPECT_EQ(run.status, 1) << run.err;

  // A gave it up after dialling more than once: its reason is the one the command gave.
  auto done = line.FinishedJob(id, 30);
  ASSERT_FALSE(done.empty()) << "job " << id << " not finished when --wait ended";
  EXPECT_EQ(done["state"], "8") << "failed";
  EXPECT_GE(std::stoi(done["totdials"]), 2) << "tried again";
  EXPECT_EQ(done["npages"], "0");
  const std::string reason = done["status"];
  ASSERT_FALSE(reason.empty());
  EXPECT_TRUE(line.Received().empty());
  EXPECT_NE(run.err.find("555-01-23 (job " + id + "): failed: " + reason), std::string::npos)
      << reason << " in " << run.err;
  EXPECT_NE(run.out.find("555-01-23: failed, 0 of"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("sent"), std::string::npos) << run.out;

  // The command's status shows the failure and the server's reason, never that it was sent.
  const ProgramRun status = RunProgram(
      FAXBRIDGE_EXE, {"status", "--hylafax", line.A.Address.ToString(), "--user", "tester"}, dir);
  ASSERT_EQ(status.status, 0) << status.err;
  const std::size_t at = status.out.find(id + " ");
  ASSERT_NE(at, std::string::npos) << status.out;
  const std::string row = status.out.substr(at, status.out.find('\n', at) - at);
  EXPECT_NE(row.find("failed"), std::string::npos) << row;
  EXPECT_EQ(row.find("sent"), std::string::npos) << row;
  const ProgramRun one = RunProgram(
      FAXBRIDGE_EXE,
      {"status", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--job", id}, dir);
  EXPECT_NE(one.out.find(reason), std::string::npos) << reason << " in\n" << one.out;
  const ProgramRun json = RunProgram(
      FAXBRIDGE_EXE,
      {"status", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--job", id, "--json"},
      dir);
  ASSERT_EQ(json.status, 0) << json.err;
  const auto object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object.at("result"), "failed");
  EXPECT_EQ(object.at("reason"), reason);
  EXPECT_EQ(object.at("pages_sent"), 0);
  EXPECT_EQ(object.at("receiver"), "");
  EXPECT_GE(object.at("dials").get<int>(), 2) << "tried again";
}

}  // namespace
