// faxbridge send --hylafax through the built program against the private HylaFAX server; what
// arrived is read from the server's job files and documents (sendq/q*, docq/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "HylafaxServer.h"
#include "ScratchFolder.h"

namespace {

using testing_support::HylafaxServer;
using testing_support::JobsPrinted;
using testing_support::ProgramRun;

// The documents of a job file's "postscript" lines, in the order the server sends them.
std::vector<std::string> DocumentsOf(const HylafaxServer& server, const std::string& lines) {
  // Takes what follows the last "::" of each line as a path below the spool folder: "x::docq/a.ps"
  // reads docq/a.ps. No line may be empty, a trailing newline included, as substr would then start
  // past the end and throw.
  std::vector<std::string> documents;
  std::size_t pos = 0;
  while (pos <= lines.size()) {
    // The last line has no '\n', so find gives npos and min brings it down to the length. pos then
    // becomes length + 1, which ends the loop.
    const std::size_t end = std::min(lines.find('\n', pos), lines.size());
    const std::string line = lines.substr(pos, end - pos);
    documents.push_back(
        testing_support::ReadFileBytes(server.Spool / line.substr(line.rfind("::") + 2)));
    pos = end + 1;
  }
  return documents;
}

TEST(SendCommand, QueuesEachRecipientWithItsFieldsAndTheCoverBeforeTheAttachment) {
  const auto found = testing_support::FindHylafaxServer(false);
  if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  const HylafaxServer& server = *found;
  testing_support::ScratchFolder folder("hylafax-send");
  // Kept in a variable because the document the server holds is compared with it at the end.
  const std::string letter =
      "%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n"
      "72 700 moveto (The attached letter) show showpage\n";
  testing_support::WriteFileBytes(folder.Path() / "letter.ps", letter);

  // Each --to opens a new recipient, and the --attention, --company, --subject and --billing-code
  // after it belong to that one alone. The cover page, its text, the attachment and the resolution
  // are given once, after the second --to, yet must reach both jobs.
  const ProgramRun run = testing_support::RunProgram(FAXBRIDGE_EXE,
                                                     {"send",
                                                      "--hylafax",
                                                      server.Address.ToString(),
                                                      "--user",
                                                      "tester",
                                                      "--to",
                                                      "555-01-23",
                                                      "--attention",
                                                      "Sales Desk",
                                                      "--company",
                                                      "Example Trading",
                                                      "--subject",
                                                      "Quarterly figures",
                                                      "--billing-code",
                                                      "DEPT-7",
                                                      "--to",
                                                      "555-04-56",
                                                      "--subject",
                                                      "Second copy",
                                                      "--cover-page",
                                                      "cover.cvp",
                                                      "--cover-text",
                                                      "Figures attached.",
                                                      "--attachment",
                                                      (folder.Path() / "letter.ps").string(),
                                                      "--high-resolution"},
                                                     folder.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto jobs = JobsPrinted(run.out);
  // The jobs are looked up by fax number below, so the two recipients need different numbers to
  // count as two.
  ASSERT_EQ(jobs.size(), 2u) << run.out;

  // For each recipient, the fields its job file must hold and a text of its own that must show on
  // its cover. The second has an empty "receiver", which shows that "Sales Desk" did not carry
  // over from the first; both have resolution 196 from the one --high-resolution.
  const struct {
    const char* number;
    std::map<std::string, std::string> fields;
    const char* onCover;
  } cases[] = {
      {"555-01-23",
       {{"receiver", "Sales Desk"},
        {"company", "Example Trading"},
        {"regarding", "Quarterly figures"},
        {"jobtag", "DEPT-7"},
        {"resolution", "196"},
        {"owner", "tester"}},
       "Sales Desk"},
      {"555-04-56",
       {{"receiver", ""}, {"regarding", "Second copy"}, {"resolution", "196"}, {"owner", "tester"}},
       "Second copy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // A failed ASSERT leaves the test, so the at() calls after it are not reached with a missing
    // key and cannot throw.
    ASSERT_TRUE(jobs.count(c.number)) << run.out;
    const auto file = server.ScheduledJobFile(jobs.at(c.number));
    // "(none)" marks a key the file lacks, which keeps it apart from one that is there with no
    // value. The second recipient's "receiver" thus has to be present and empty: a missing one
    // would give "(none)" and fail.
    ASSERT_EQ(file.count("number") ? file.at("number") : "(none)", c.number);
    for (const auto& [key, value] : c.fields)
      EXPECT_EQ(file.count(key) ? file.at(key) : "(none)", value) << key;
    // Checked first because the documents are read from this field, and at() would throw without
    // it.
    ASSERT_TRUE(file.count("postscript"));
    const auto documents = DocumentsOf(server, file.at("postscript"));
    // Exactly two: a cover sent twice or an attachment left out would fail here, before the
    // documents are picked by position.
    ASSERT_EQ(documents.size(), 2u) << file.at("postscript");
    // The cover page first, its words as text; then the attachment as it was written.
    for (const char* wanted : {c.onCover, c.number, "Figures attached.", "tester"})
      EXPECT_NE(documents[0].find(wanted), std::string::npos) << wanted << " in\n" << documents[0];
    // The whole text is compared, so the attachment must reach the server unconverted and with
    // nothing of the cover joined to it.
    EXPECT_EQ(documents[1], letter);
  }
}

}  // namespace
