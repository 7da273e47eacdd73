// The faxbridge command end to end, through the built program: natively against the embedded
// winfaxsim, on Windows against winfaxsim.exe over real DDE.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"

namespace {

using testing_support::CommandPeer;
using testing_support::Faxbridge;
using testing_support::TestFolder;

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (Holds(line, part)) return true;
  return false;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The transcript of one run of the command with its own WinFax (one at a time: two would both
// serve FAXMNG32); empty when the run failed.
std::vector<std::string> TranscriptOf(const std::vector<std::string>& args) {
  TestFolder folder;
  CommandPeer peer;
  EXPECT_TRUE(peer.Started());
  const auto run = Faxbridge(Joined(args, peer.Options()), folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(peer.OutboxFiles().size(), 1u);
  return peer.Transcript();
}

TEST(SendCommand, TheWorkedExampleByOptionsAndByJobFileGivesTheSameTranscript) {
  const std::vector<std::string> byOptions = TranscriptOf({"send",
                                                           "--to",
                                                           "555-01-23",
                                                           "--time",
                                                           "18:30",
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
                                                           "--mode",
                                                           "bft",
                                                           "--cover-page",
                                                           "cover.cvp",
                                                           "--cover-text",
                                                           "Quarterly figures attached."});
  const std::vector<std::string> byJobFile = TranscriptOf({"send", "--job", FAXBRIDGE_EXAMPLE_JOB});
  EXPECT_EQ(byOptions, byJobFile);
  EXPECT_TRUE(AnyHolds(byOptions, "\"outcome\":\"handed-over\""));
  EXPECT_TRUE(AnyHolds(byOptions, "recipient(\\\"555-04-56\\\",\\\"18:30\\\","));
}

TEST(SendCommand, AJobFilesTextArrivesInCodePage1252) {
  TestFolder folder;
  const auto job = folder.Path() / "job.json";
  std::ofstream(job, std::ios::binary)
      << R"({"recipients": [{"fax_no": "555-01-23", "company": "Müller € Žak"}]})";
  CommandPeer peer;
  ASSERT_TRUE(peer.Started());
  const auto run =
      Faxbridge(Joined({"send", "--job", job.string()}, peer.Options()), folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The transcript writes each byte b as the code point U+00b: 0xFC, 0x80 and 0x8E here.
  EXPECT_TRUE(AnyHolds(peer.Transcript(),
                       "\\\"M\xC3\xBCller \xC2\x80 \xC2\x8E"
                       "ak\\\""));
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;  // "JOB" stands for the case's job file
  const char* job;                // the job file's text; nullptr: none
  int status;
  std::vector<std::string> stderrHolds;
  bool winfaxRunning = true;
  bool nativeOnly = false;  // on Windows the command line arrives in the ANSI code page
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.what; }

class SendErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SendErrors, GiveTheirLinesAndStatusAndSendNothing) {
  const ErrorCase& c = GetParam();
#ifdef _WIN32
  if (c.nativeOnly) GTEST_SKIP() << "native only";
#endif
  TestFolder folder;
  CommandPeer peer(c.winfaxRunning);
  ASSERT_TRUE(peer.Started());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    if (arg != "JOB") {
      args.push_back(arg);
      continue;
    }
    const auto job = folder.Path() / "job.json";
    std::ofstream(job, std::ios::binary) << c.job;
    args.push_back(job.string());
  }
  const auto run = Faxbridge(Joined(args, peer.Options()), folder.Path());
  EXPECT_EQ(run.status, c.status) << run.err;
  for (const std::string& line : c.stderrHolds) EXPECT_TRUE(Holds(run.err, line)) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(peer.Transcript().empty());
  EXPECT_TRUE(peer.OutboxFiles().empty());
}

const char* const kNothingToFax = "Information: Nothing to fax - no recipients found. [Yes]\n";
const char* const kNotRunning =
    "Error: Could not open DDE link to WinFax - please make sure program is running [OK]\n";
const char* const kCompanyQuote =
    "Error: Company contains a double quote (\") character, which cannot be sent to WinFax. [OK]\n";

INSTANTIATE_TEST_SUITE_P(
    FaxbridgeCommand, SendErrors,
    testing::Values(
        ErrorCase{"no --to", {"send", "--subject", "Figures"}, nullptr, 1, {kNothingToFax}},
        ErrorCase{"a double quote in an option",
                  {"send", "--to", "555-01-23", "--company", "Smith \"Ltd\""},
                  nullptr,
                  1,
                  {kCompanyQuote}},
        ErrorCase{"a double quote in a job file",
                  {"send", "--job", "JOB"},
                  R"({"recipients": [{"fax_no": "555-01-23", "company": "Smith \"Ltd\""}]})",
                  1,
                  {kCompanyQuote}},
        ErrorCase{"a malformed job file",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"555-01-23\",}\n]}",
                  2,
                  {"job.json:2:26: "}},
        ErrorCase{"an unknown key",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"555-01-23\", \"fax\": \"1\"}\n]}",
                  2,
                  {"job.json:2:27: recipients[0].fax: unknown key"}},
        ErrorCase{"a key given twice",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"555-01-23\", \"fax_no\": \"1\"}\n]}",
                  2,
                  {"job.json:2:27: recipients[0].fax_no: a key given twice"}},
        ErrorCase{"a character outside code page 1252 in a job file",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"555-01-23\", \"company\": \"Łódź\"}\n]}",
                  2,
                  {"job.json:2:39: recipients[0].company: U+0141 'Ł' is not in code page 1252"}},
        ErrorCase{"a character outside code page 1252 in an option",
                  {"send", "--to", "555-01-23", "--company", "Łódź"},
                  nullptr,
                  2,
                  {"--company: character 1 of \"Łódź\": U+0141 'Ł' is not in code page "
                   "1252"},
                  true,
                  true},
        ErrorCase{"an unknown mode",
                  {"send", "--to", "555-01-23", "--mode", "telex"},
                  nullptr,
                  2,
                  {"faxbridge: --mode: expected fax or bft, not \"telex\"\n"}},
        ErrorCase{
            "WinFax not running", {"send", "--to", "555-01-23"}, nullptr, 1, {kNotRunning}, false},
        ErrorCase{"WinFax not running to receive", {"receive"}, nullptr, 1, {kNotRunning}, false}));

// The worked example's form, edited in each of the two forms a form file has.
class FormEdit : public testing::TestWithParam<bool> {};

TEST_P(FormEdit, ChangesOnlyThatProperty) {
  const bool binary = GetParam();
  TestFolder folder;
  auto form = folder.Path() / "Main.txt";
  std::filesystem::copy_file(FAXBRIDGE_TEST_FORM, form);
  if (binary) {
    const auto dfm = folder.Path() / "Main.dfm";
    ASSERT_EQ(Faxbridge({"form", "convert", form.string(), dfm.string()}, folder.Path()).status, 0);
    form = dfm;
  }
  const std::string before = testing_support::ReadFileBytes(form);
  const auto run =
      Faxbridge({"form", "edit", form.string(), "ovWinFax1", "FaxNo", "555-99-99"}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;

  std::string expected = before;
  const std::size_t at = expected.find("555-01-23");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 9, "555-99-99");
  EXPECT_EQ(testing_support::ReadFileBytes(form), expected);
}

INSTANTIATE_TEST_SUITE_P(FaxbridgeCommand, FormEdit, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "Binary" : "Text";
                         });

}  // namespace

// What the package registers and what it carries as its identity, as a designer host sees it.
TEST(FaxbridgeCommand, InspectShowsTheRegistrationsTheEditorsAndTheIdentity) {
  TestFolder folder;
  const auto run = Faxbridge({"inspect"}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* part : {
           "  OVLS: TovWinFax\n",
           "TovWinFax.CoverPage (AnsiString): TCoverPageProperty",
           "TovWinFax.Attachment (AnsiString): TAttachmentProperty",
           "  Description:      WinFax Package by Ostrel Solutions\n",
           "  Requires:         Vclx40, Vcl40\n",
           "  Contains:         faxbridge, ShowRecu, OvWinFax, SysInit\n",
           "  Flags:            0x4C000001 (never build, producer 3, a package library)\n",
           "  File version:     1.0.0.0\n",
           "  Language:         0x0409, code page 1252\n",
       })
    EXPECT_TRUE(Holds(run.out, part)) << part << "\nin:\n" << run.out;
}

// One version for the project: the command prints it, and the package's version block is made
// from it.
TEST(FaxbridgeCommand, VersionIsTheProjectVersion) {
  TestFolder folder;
  const auto version = Faxbridge({"--version"}, folder.Path());
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "faxbridge " FAXBRIDGE_PROJECT_VERSION "\n");
  const auto inspect = Faxbridge({"inspect"}, folder.Path());
  EXPECT_TRUE(Holds(inspect.out, "  File version:     " FAXBRIDGE_PROJECT_VERSION ".0\n"))
      << inspect.out;
}
