// What a user of a real line reads of a fax that crossed it: send --wait on a terminal (progress
// per recipient, exit status once the fax is sent), status --job of the finished job (text, JSON,
// the transmission report) against A's own job file and session log, and on B the fax listed with
// the sender's identity and written as one PDF, opened with poppler and compared with the TIFF.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FaxImage.h"
#include "FaxLine.h"
#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "RunProgram.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const char* const kLetter =
    "%!PS-Adobe-3.0\n%%Pages: 1\n/Helvetica findfont 40 scalefont setfont\n"
    "72 600 moveto (A report over the line) show showpage\n";

// A word as sh reads it back.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

class LineResult : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto line = FindFaxLine("line");
    if (!line) GTEST_SKIP() << "no fax line (FAXBRIDGE_FAX_LINE_DIR)";
    line_ = *line;
    dir_ = TestFolder("line-result");
    ASSERT_TRUE(line_.WaitIdle(line_.A) && line_.WaitIdle(line_.B))
        << line_.ModemState(line_.A) << " / " << line_.ModemState(line_.B);
  }
  void TearDown() override {
    if (!job_.empty() && !line_.A.InQueue("doneq", job_))
      RunProgram(FAXBRIDGE_EXE,
                 {"cancel", "--hylafax", line_.A.Address.ToString(), "--user", "tester", job_},
                 dir_);
  }

  ProgramRun Faxbridge(const HylafaxServer& side, std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--hylafax", side.Address.ToString(), "--user", "tester"});
    return RunProgram(FAXBRIDGE_EXE, args, dir_);
  }
  ProgramRun Tool(const std::string& program, const std::vector<std::string>& args) {
    return RunProgram(program, args, dir_);
  }

  FaxLine line_;
  fs::path dir_;
  std::string job_;
};

TEST_F(LineResult, AFaxSentWithWaitIsReportedAsTheSenderAndTheReceiverHoldIt) {
  WriteFileBytes(dir_ / "letter.ps", kLetter);
  const auto before = line_.Received();
  // On a terminal (script gives the command one): progress per recipient, then the result.
  std::string command = Quoted(FAXBRIDGE_EXE);
  const std::vector<std::string> words = {"send",
                                          "--hylafax",
                                          line_.A.Address.ToString(),
                                          "--user",
                                          "tester",
                                          "--to",
                                          "555-01-23",
                                          "--attachment",
                                          (dir_ / "letter.ps").string(),
                                          "--transcript",
                                          (dir_ / "transcript.jsonl").string(),
                                          "--wait",
                                          "--wait-timeout",
                                          "13m"};
  for (const std::string& word : words) command += " " + Quoted(word);
  // A call whose last confirmation was lost is tried again some eight minutes later.
  ProgramSetup setup;
  setup.limit = std::chrono::minutes(14);
  ProgramRun run = RunProgram("/usr/bin/script", {"-qefc", command, "/dev/null"}, dir_, setup);
  std::erase(run.out, '\r');
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 1u) << run.out;
  job_ = jobs.at("555-01-23");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string progress = "555-01-23 (job " + job_ + "): ";
  // (Waiting is seen only where the scheduler is slower than the first look.)
  for (const std::string step : {"dialling", "page 1 of 1", "sent"})
    EXPECT_NE(run.out.find(progress + step + "\n"), std::string::npos) << step << " in " << run.out;
  EXPECT_NE(run.out.find("555-01-23: sent, 1 of 1 pages to faxline B (job " + job_ + ")"),
            std::string::npos)
      << run.out;

  // A's own record of the job and of its call.
  const auto file = line_.FinishedJob(job_, 30);
  ASSERT_FALSE(file.empty()) << "job " << job_ << " not finished when --wait ended";
  EXPECT_EQ(file.at("state"), "7");
  const std::string log = ReadFileBytes(line_.A.Spool / "log" / ("c" + file.at("commid")));
  ASSERT_NE(log.find("SESSION END"), std::string::npos);

  // status --job: what became of it, as A holds it.
  run = Faxbridge(line_.A, {"status", "--job", job_, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto object = nlohmann::json::parse(run.out);
  EXPECT_EQ(object.at("result"), "sent");
  EXPECT_EQ(object.at("receiver"), file.at("csi"));
  EXPECT_EQ(object.at("receiver"), "faxline B");
  EXPECT_EQ(std::to_string(object.at("pages_sent").get<int>()), file.at("npages"));
  EXPECT_EQ(std::to_string(object.at("pages_total").get<int>()), file.at("totpages"));
  EXPECT_EQ(object.at("comm_id"), file.at("commid"));
  EXPECT_EQ(object.at("reason"), "");
  // The call lasted as long as its session log says: from a few seconds to a few minutes.
  const double seconds = object.at("call_seconds").get<double>();
  EXPECT_GT(seconds, 5);
  EXPECT_LT(seconds, 600);
  EXPECT_TRUE(std::regex_match(object.at("call_start").get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << object.at("call_start");
  run = Faxbridge(line_.A, {"status", "--job", job_});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string line : {"Result: sent\n", "Pages: 1 of 1\n", "Receiver: faxline B\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in " << run.out;

  // The transmission report: its lines, and the first page as A still holds it.
  const fs::path report = dir_ / "report.pdf";
  run = Faxbridge(line_.A, {"status", "--job", job_, "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const ProgramRun text = Tool("/usr/bin/pdftotext", {"-layout", report.string(), "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const std::string shown :
       {"Transmission report", "sent", "555-01-23", "faxline B", "1 of 1", "Duration"})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << " in " << text.out;
  const ProgramRun images = Tool("/usr/bin/pdfimages", {"-list", report.string()});
  EXPECT_NE(images.out.find("ccitt"), std::string::npos) << images.out;
  ASSERT_EQ(
      Tool("/usr/bin/pdftoppm", {"-r", "60", "-png", report.string(), (dir_ / "report").string()})
          .status,
      0);

  // B: the fax listed with the sender's identity, and as one PDF equal to its TIFF.
  const auto received = line_.ReceivedSince(before);
  ASSERT_FALSE(received.empty());
  const std::string name = received.back();
  run = Faxbridge(line_.B, {"inbox"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::regex listed(name + R"( +faxline A +pages 1 \d{4}-\d\d-\d\d \d\d:\d\d )");
  EXPECT_TRUE(std::regex_search(run.out, listed)) << run.out;
  const fs::path pdf = dir_ / "received.pdf";
  run = Faxbridge(line_.B, {"inbox", "--fetch", name, "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto pages = ReadFaxPages(line_.B.Spool / "recvq" / name);
  ASSERT_EQ(pages.size(), 1u);
  const ProgramRun list = Tool("/usr/bin/pdfimages", {"-list", pdf.string()});
  ASSERT_EQ(list.status, 0) << list.err;
  const std::regex image(" +1 +0 image +" + std::to_string(pages[0].Width) + " +" +
                         std::to_string(pages[0].Length) + " +gray +1 +1 +ccitt .* 204 +" +
                         std::to_string(static_cast<int>(pages[0].YResolution + 0.5)) + " ");
  EXPECT_TRUE(std::regex_search(list.out, image)) << list.out;
  ASSERT_EQ(Tool("/usr/bin/pdfimages", {pdf.string(), (dir_ / "image").string()}).status, 0);
  const std::string pbm = ReadFileBytes(dir_ / "image-000.pbm");
  const std::string header =
      "P4\n" + std::to_string(pages[0].Width) + " " + std::to_string(pages[0].Length) + "\n";
  ASSERT_EQ(pbm.substr(0, header.size()), header);
  EXPECT_TRUE(std::equal(pages[0].Rows.begin(), pages[0].Rows.end(),
                         reinterpret_cast<const std::uint8_t*>(pbm.data() + header.size())))
      << "the PDF's page differs from the TIFF's";
  const ProgramRun info = Tool("/usr/bin/pdfinfo", {pdf.string()});
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +1\n"))) << info.out;
  // Its true size: the pixels over the resolution, in points.
  char size[64];
  std::snprintf(size, sizeof size, "Page size: +%.3f x %.3f pts",
                static_cast<double>(pages[0].Width) * 72 / 204,
                static_cast<double>(pages[0].Length) * 72 / pages[0].YResolution);
  EXPECT_TRUE(std::regex_search(info.out, std::regex(size))) << size << " in " << info.out;
}

}  // namespace
