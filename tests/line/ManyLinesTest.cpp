// Four lines at once: a server with four modems sends sixteen faxes handed over together, and
// every one arrives on the receiver, which answers on four modems too. Each fax is found in the
// receiver's transfer log by the number A dialled, whole and from A, its page equal to A's own
// imaging of the document below the tag line.
#include <filesystem>
#include <map>
#include <set>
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

constexpr int kFaxes = 16;

std::string Digits(const std::string& number) {
  std::string digits;
  for (const char c : number)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

TEST(FourLines, SixteenFaxesAtOnceAllArriveEachWhole) {
  const auto found = FindFaxLine("four");
  if (!found) GTEST_SKIP() << "no fax line (FAXBRIDGE_FAX_LINE_DIR)";
  const FaxLine& line = *found;
  const fs::path dir = TestFolder("line-four");
  ASSERT_TRUE(line.WaitIdle(line.A) && line.WaitIdle(line.B));
  WriteFileBytes(dir / "notice.ps",
                 "%!PS-Adobe-3.0\n/Helvetica findfont 36 scalefont setfont\n"
                 "72 600 moveto (A notice to every branch) show showpage\n");
  std::string job = R"({"attachment": ")" + (dir / "notice.ps").string() + R"(", "recipients": [)";
  std::vector<std::string> numbers;
  for (int i = 0; i < kFaxes; ++i) {
    numbers.push_back("555-20-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    job += std::string(i ? ", " : "") + R"({"fax_no": ")" + numbers.back() + R"("})";
  }
  WriteFileBytes(dir / "job.json", job + "]}");
  const ProgramRun run =
      RunProgram(FAXBRIDGE_EXE,
                 {"send", "--hylafax", line.A.Address.ToString(), "--user", "tester", "--job",
                  (dir / "job.json").string(), "--transcript", (dir / "transcript.jsonl").string()},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kFaxes)) << run.out;

  // A: every job done, its page sent, to the receiver.
  for (const auto& [number, id] : jobs) {
    auto done = line.FinishedJob(id, 600);
    ASSERT_FALSE(done.empty()) << number << ": job " << id << " not finished";
    EXPECT_EQ(done["state"], "7") << number << ": " << done["status"];
    EXPECT_EQ(done["npages"], "1") << number;
    EXPECT_EQ(done["csi"], "faxline B") << number;
  }
  // The calls went side by side: more than one of A's modems carried them.
  std::set<std::string> modems;
  for (const auto& name : FileNamesIn(line.A.Spool / "log")) {
    if (!name.starts_with("c")) continue;
    const std::string log = ReadFileBytes(line.A.Spool / "log" / name);
    const std::size_t at = log.find("DEVICE '");
    if (at != std::string::npos) modems.insert(log.substr(at, log.find('\'', at + 8) - at));
  }
  EXPECT_EQ(modems.size(), 4u);

  // B: for each number dialled a whole fax from A, its page as A imaged the document.
  for (int i = 0; i < 4; ++i) line.WaitIdle(line.B);
  const fs::path imaged = dir / "notice.tif";
  ASSERT_TRUE(line.ImageAsSender(dir / "notice.ps", 98, imaged));
  const auto sent = ReadFaxPages(imaged);
  ASSERT_EQ(sent.size(), 1u);
  std::map<std::string, int> whole;
  for (const auto& entry : ReceivedEntries(line)) {
    if (entry.size() <= 16 || entry[10] != "1" || entry[8] != "\"faxline A\"") continue;
    const auto got = ReadFaxPages(line.B.Spool / entry[4]);
    ASSERT_EQ(got.size(), 1u) << entry[4];
    EXPECT_EQ(PageDifference(got[0], sent[0], 24), "") << entry[4];
    const std::string ids = entry[16];
    ++whole[ids.substr(ids.rfind(':') + 1, ids.size() - ids.rfind(':') - 2)];
  }
  for (const auto& number : numbers)
    EXPECT_GE(whole[Digits(number)], 1) << number << " did not arrive whole";
}

}  // namespace
