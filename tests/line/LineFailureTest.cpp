// A fax line whose receiver does not answer: the job is tried again, finally fails with the
// server's reason, and nothing says it was sent.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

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
  const ProgramRun run =
      RunProgram(FAXBRIDGE_EXE,
                 {"send", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--to",
                  "555-01-23", "--attachment", (dir / "letter.txt").string(), "--transcript",
                  (dir / "transcript.jsonl").string()},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;  // handed to the server, which has yet to send it
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 1u) << run.out;
  const std::string id = jobs.begin()->second;

  auto done = line.FinishedJob(id, 420);
  ASSERT_FALSE(done.empty()) << "job " << id << " not finished";
  EXPECT_EQ(done["state"], "8") << "failed";
  EXPECT_GE(std::stoi(done["totdials"]), 2) << "tried again";
  EXPECT_EQ(done["npages"], "0");
  const std::string reason = done["status"];
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(line.Received().empty());

  // The command shows the failure and the server's reason, never that it was sent.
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
}

}  // namespace
