// faxbridge send --hylafax through a real fax line: the faxes cross from server A to server B,
// and what B received is read with HylaFAX's own tools and libtiff and compared, pixel for pixel
// below the sender's tag line, with A's own imaging of the documents faxbridge uploaded.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FaxImage.h"
#include "FaxLine.h"
#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "RunProgram.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The worked example's recipients and cover page, sent now, with a two-page attachment.
std::string WorkedExampleJob(const fs::path& attachment, bool highResolution, bool bothRecipients) {
  std::string job = R"({"cover_page": "cover.cvp",
    "cover_page_text": ["Quarterly figures attached."], "attachment": ")" +
                    attachment.string() + R"(", "high_resolution": )" +
                    std::string(highResolution ? "true" : "false") +
                    R"(, "recipients": [{"fax_no": "555-01-23", "attention": "Sales Desk",
      "company": "Example Trading", "subject": "Quarterly figures", "billing_code": "DEPT-7"})";
  if (bothRecipients)
    job += R"(, {"fax_no": "555-04-56", "subject": "Quarterly figures", "billing_code": "DEPT-7"})";
  return job + "]}";
}

const char* const kFigures =
    "%!PS-Adobe-3.0\n%%Pages: 2\n/Helvetica findfont 40 scalefont setfont\n"
    "72 600 moveto (Figures, page one) show showpage\n"
    "72 400 moveto (Figures, page two) show showpage\n";

// The documents of A's job (cover page first), copied out of A's document queue while the job is
// still there to hold them.
std::vector<fs::path> JobDocuments(const FaxLine& line, const std::string& id, const fs::path& to) {
  std::vector<fs::path> copies;
  const auto file = line.A.ScheduledJobFile(id);
  if (!file.count("postscript")) return copies;
  const std::string& documents = file.at("postscript");
  std::size_t start = 0;
  while (start < documents.size()) {
    std::size_t end = documents.find('\n', start);
    if (end == std::string::npos) end = documents.size();
    const std::string entry = documents.substr(start, end - start);
    const fs::path copy = to / ("job" + id + "-" + std::to_string(copies.size()) + ".ps");
    fs::copy_file(line.A.Spool / entry.substr(entry.rfind("::") + 2), copy);
    copies.push_back(copy);
    start = end + 1;
  }
  return copies;
}

// The rows at the top of a page where A stamps its tag line.
std::uint32_t TagLineRows(int linesPerInch) { return static_cast<std::uint32_t>(linesPerInch / 4); }

class SendOverTheLine : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const auto line = FindFaxLine("line");
    if (!line) GTEST_SKIP() << "no fax line (FAXBRIDGE_FAX_LINE_DIR)";
    line_ = *line;
    dir_ = TestFolder("line-send-" + std::to_string(GetParam()));
    ASSERT_TRUE(line_.WaitIdle(line_.A) && line_.WaitIdle(line_.B))
        << line_.ModemState(line_.A) << " / " << line_.ModemState(line_.B);
  }

  // A job still waiting for another try would call in the next test: removed.
  void TearDown() override {
    for (const auto& id : jobs_)
      if (!line_.A.InQueue("doneq", id))
        RunProgram(FAXBRIDGE_EXE,
                   {"cancel", "--hylafax", line_.A.Address.ToString(), "--user", "tester", id},
                   dir_);
  }

  FaxLine line_;
  fs::path dir_;
  std::vector<std::string> jobs_;
};

TEST_P(SendOverTheLine, EachRecipientsFaxArrivesPageForPageAsTheSenderImagedIt) {
  const int linesPerInch = GetParam();
  const bool both = linesPerInch == 196;  // both recipients once: each fax takes half a minute
  WriteFileBytes(dir_ / "figures.ps", kFigures);
  WriteFileBytes(dir_ / "job.json",
                 WorkedExampleJob(dir_ / "figures.ps", linesPerInch == 196, both));
  const auto before = line_.Received();
  const ProgramRun run = RunProgram(
      FAXBRIDGE_EXE,
      {"send", "--hylafax", line_.A.Address.ToString(), "--user", "tester", "--job",
       (dir_ / "job.json").string(), "--transcript", (dir_ / "transcript.jsonl").string()},
      dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto jobs = JobsPrinted(run.out);
  for (const auto& job : jobs) jobs_.push_back(job.second);
  ASSERT_EQ(jobs.size(), both ? 2u : 1u) << run.out;

  // What A sends each recipient: the cover page, then the attachment's two pages.
  std::map<std::string, std::vector<FaxPage>> sent;
  for (const auto& [number, id] : jobs) {
    const auto documents = JobDocuments(line_, id, dir_);
    ASSERT_EQ(documents.size(), 2u) << number;
    const std::string cover = GhostscriptText(documents[0]);
    EXPECT_NE(cover.find("Quarterly figures attached."), std::string::npos) << cover;
    if (number == "555-01-23") {
      EXPECT_NE(cover.find("Sales Desk"), std::string::npos) << cover;
    }
    for (const auto& document : documents) {
      const fs::path imaged = fs::path(document).replace_extension(".tif");
      ASSERT_TRUE(line_.ImageAsSender(document, linesPerInch, imaged)) << document;
      for (auto& page : ReadFaxPages(imaged)) sent[number].push_back(std::move(page));
    }
    ASSERT_EQ(sent[number].size(), 3u) << number;
  }

  // A: each job done, every page sent, to the receiver's identity. A call cut short is tried
  // again some seconds later.
  for (const auto& [number, id] : jobs) {
    auto done = line_.FinishedJob(id, 660);
    EXPECT_FALSE(done.empty()) << number << ": job " << id << " not finished";
    EXPECT_EQ(done["state"], "7") << number << ": " << done["status"];
    EXPECT_EQ(done["npages"], "3") << number;
    EXPECT_EQ(done["totpages"], "3") << number;
    EXPECT_EQ(done["csi"], "faxline B") << number;
  }

  // B: a fax of every page for each recipient, equal to what A imaged below its tag line. A call
  // cut short at its end is tried again, so B may hold a copy of a fax too.
  const auto received = line_.ReceivedSince(before);
  ASSERT_GE(received.size(), jobs.size());
  for (const auto& [number, pages] : sent) {
    std::string differences;
    bool found = false;
    for (const auto& name : received) {
      const auto got = ReadFaxPages(line_.B.Spool / "recvq" / name);
      std::string difference =
          got.size() == pages.size() ? "" : std::to_string(got.size()) + " pages";
      for (std::size_t p = 0; difference.empty() && p < got.size(); ++p) {
        EXPECT_NEAR(got[p].YResolution, linesPerInch, 2) << name;
        difference = PageDifference(got[p], pages[p], TagLineRows(linesPerInch));
        if (!difference.empty()) difference = "page " + std::to_string(p + 1) + ": " + difference;
      }
      if (difference.empty()) found = true;
      differences += name + ": " + difference + "\n";
    }
    EXPECT_TRUE(found) << number << " not received as sent:\n" << differences;
    // The cover page carries its text: black below the tag line, where it equals the imaging.
    EXPECT_GT(pages[0].BlackPixels(), 1000u);
  }

  // HylaFAX's own view of B's receive queue and its transfer log.
  const auto faxstat = line_.B.Faxstat("-r", dir_);
  ASSERT_TRUE(faxstat.has_value());
  const std::string log = ReadFileBytes(line_.B.Spool / "log" / "xferfaxlog");
  for (const auto& name : received) {
    EXPECT_NE(faxstat->find(name), std::string::npos) << *faxstat;
    EXPECT_NE(log.find("recvq/" + name), std::string::npos) << log;
  }
  EXPECT_NE(faxstat->find("faxline A"), std::string::npos) << *faxstat;
}

INSTANTIATE_TEST_SUITE_P(LinesPerInch, SendOverTheLine, ::testing::Values(196, 98));

}  // namespace
