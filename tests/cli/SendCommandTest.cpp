// The faxbridge command end to end, through the built program: natively against the embedded
// winfaxsim, on Windows against winfaxsim.exe over real DDE.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"
#include "WorkedExample.h"

namespace {

using testing_support::CommandPeer;
using testing_support::Faxbridge;
using testing_support::TestFolder;

// An empty part is found in every text, so an expected part has to hold something to prove
// anything.
bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The part has to lie within a single line; text spread over two transcript lines is not found,
// and an empty transcript holds nothing.
bool AnyHolds(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (Holds(line, part)) return true;
  return false;
}

using testing_support::Joined;

// The transcript of one run of the command with its own WinFax (one at a time: two would both
// serve FAXMNG32); empty when the run failed.
std::vector<std::string> TranscriptOf(const std::vector<std::string>& args) {
  // The checks here are EXPECT and not ASSERT because a failing ASSERT returns without a value,
  // which a function with a result cannot do. A failed run is therefore recorded and the caller
  // goes on with whatever transcript there is.
  TestFolder folder;
  // The peer lives only as long as this call, so callers that take two transcripts in turn never
  // have two peers at once.
  CommandPeer peer;
  EXPECT_TRUE(peer.Started());
  const auto run = Faxbridge(Joined(args, peer.Options()), folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  // One run hands over one job, however many recipients it has, so one file is expected in the
  // peer's outbox.
  EXPECT_EQ(peer.OutboxFiles().size(), 1u);
  return peer.Transcript();
}

// The transcripts are compared line by line and in order, so the two ways in must give the same
// commands in the same sequence.
TEST(SendCommand, TheWorkedExampleByOptionsAndByJobFileGivesTheSameTranscript) {
  const std::vector<std::string> byOptions =
      TranscriptOf(Joined(Joined({"send"}, testing_support::WorkedExampleRecipientOptions()),
                          testing_support::WorkedExampleCoverOptions()));
  const std::vector<std::string> byJobFile = TranscriptOf({"send", "--job", FAXBRIDGE_EXAMPLE_JOB});
  EXPECT_EQ(byOptions, byJobFile);
  // Two empty or equally wrong transcripts would also be equal. These two checks show that the job
  // was really handed over and that a recipient's own time arrived.
  EXPECT_TRUE(AnyHolds(byOptions, "\"outcome\":\"handed-over\""));
  // The transcript is JSON, so a quote inside a command is stored as a backslash and a quote; the
  // three backslashes and the quote in this literal stand for those two characters.
  EXPECT_TRUE(AnyHolds(byOptions, "recipient(\\\"555-04-56\\\",\\\"18:30\\\","));
}

// Every field of a job, once by its option and once by its job file's key, in a job that uses
// them all: the same pokes.
TEST(SendCommand, EveryFieldByOptionAndByJobKeyGivesTheSameTranscript) {
  TestFolder folder;
  const auto attachment = folder.Path() / "figures.pdf";
  // The attachment has to exist, since the command refuses one it cannot read before anything is
  // sent.
  std::ofstream(attachment, std::ios::binary) << "%PDF-1.4\n";
  // With forward slashes the name can go into the job file's JSON without escapes, and both runs
  // are given the very same text.
  const std::string file = attachment.generic_string();
  // A second --to begins a second recipient. Time, date, subject, keywords, billing code and mode
  // carry over to it, while attention and company do not; the job file below spells this out by
  // repeating the first six and leaving out the last two.
  const std::vector<std::string> byOptions = TranscriptOf({"send",
                                                           "--to",
                                                           "1",
                                                           "--attention",
                                                           "A",
                                                           "--company",
                                                           "C",
                                                           "--time",
                                                           "10:00",
                                                           "--date",
                                                           "01/02/03",
                                                           "--subject",
                                                           "S",
                                                           "--keywords",
                                                           "K",
                                                           "--billing-code",
                                                           "B",
                                                           "--mode",
                                                           "BFT",
                                                           "--to",
                                                           "2",
                                                           "--attachment",
                                                           file,
                                                           "--cover-page",
                                                           "c.cvp",
                                                           "--cover-text",
                                                           "L1",
                                                           "--cover-text",
                                                           "L2",
                                                           "--high-resolution",
                                                           "--show-send-screen",
                                                           "--cover-page-only"});
  const auto job = folder.Path() / "job.json";
  std::ofstream(job, std::ios::binary)
      << "{\"attachment\": \"" << file
      << "\", \"cover_page\": \"c.cvp\", \"cover_page_text\": [\"L1\", \"L2\"], "
         "\"high_resolution\": true, \"show_send_screen\": true, \"cover_page_only\": true, "
         "\"recipients\": [{\"fax_no\": \"1\", \"attention\": \"A\", \"company\": \"C\", "
         "\"time_to_send\": \"10:00\", \"date_to_send\": \"01/02/03\", \"subject\": \"S\", "
         "\"keywords\": \"K\", \"billing_code\": \"B\", \"mode\": \"BFT\"}, {\"fax_no\": \"2\", "
         "\"time_to_send\": \"10:00\", \"date_to_send\": \"01/02/03\", \"subject\": \"S\", "
         "\"keywords\": \"K\", \"billing_code\": \"B\", \"mode\": \"BFT\"}]}";
  const std::vector<std::string> byJobFile = TranscriptOf({"send", "--job", job.string()});
  EXPECT_EQ(byOptions, byJobFile);
  // Equal transcripts could both lack a field, so each setting is also looked for by itself. The
  // two cover lines arrive as one text joined by CR LF, which the JSON shows as the escapes \r\n.
  for (const char* part : {"recipient(\\\"1\\\",\\\"10:00\\\",\\\"01/02/03\\\",\\\"A\\\",\\\"C\\\","
                           "\\\"S\\\",\\\"K\\\",\\\"B\\\",\\\"BFT\\\")",
                           "figures.pdf", "setcoverpage(\\\"c.cvp\\\")", "L1\\r\\nL2",
                           "resolution(\\\"HIGH\\\")", "showsendscreen(\\\"1\\\")", "SendFaxUI"})
    EXPECT_TRUE(AnyHolds(byOptions, part)) << part << "\n" << testing::PrintToString(byOptions);
}

// The job file is UTF-8, while WinFax gets one byte for each character. The euro sign becomes byte
// 0x80, which the transcript gives as U+0080, in UTF-8 the bytes C2 80. The expected literal is
// split before "ak" because a hex escape would otherwise take the letter a as one more digit.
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

// One command line that has to fail. The rows fill the members by position, so a new member
// belongs at the end with a default, or the rows have to change with it.
struct ErrorCase {
  const char* what;
  // "JOB" stands for the case's job file, "FOLDER" for the test's folder, "FILE" for an empty
  // file in it
  std::vector<std::string> args;
  // A std::string and not a char pointer, because one row holds a NUL inside its text and has to
  // pass the length for it to survive.
  std::string job;  // the job file's text
  int status;
  // Each part has to occur somewhere in the error output; neither their order nor further output
  // is checked.
  std::vector<std::string> stderrHolds;
  // To set nativeOnly a row has to give this one too, which is why such rows end in two trues.
  bool winfaxRunning = true;
  bool nativeOnly = false;  // on Windows the command line arrives in the ANSI code page
};

// GoogleTest prints a parameter through this operator, so a failing case is shown by its
// description.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.what; }

class SendErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SendErrors, GiveTheirLinesAndStatusAndSendNothing) {
  const ErrorCase& c = GetParam();
#ifdef _WIN32
  if (c.nativeOnly) GTEST_SKIP() << "native only";
#endif
  TestFolder folder;
  // A peer is made even when WinFax is not to run. It still supplies the options, and its empty
  // transcript and outbox show that nothing was sent.
  CommandPeer peer(c.winfaxRunning);
  ASSERT_TRUE(peer.Started());
  std::vector<std::string> args;
  // A placeholder is replaced only when it is the whole argument. Job files are written just for
  // the rows that name JOB, so a row without it can leave its text empty.
  for (const std::string& arg : c.args) {
    if (arg == "JOB") {
      const auto job = folder.Path() / "job.json";
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // the command reads it. Binary mode keeps the line ends as they are in the row.
      std::ofstream(job, std::ios::binary) << c.job;
      args.push_back(job.string());
    } else if (arg == "FOLDER") {
      args.push_back(folder.Path().string());
    } else if (arg == "FILE") {
      const auto file = folder.Path() / "empty.pdf";
      // Opening the stream creates the file and nothing is put into it, so it is readable but
      // empty.
      std::ofstream(file, std::ios::binary).flush();
      args.push_back(file.string());
    } else {
      args.push_back(arg);
    }
  }
  const auto run = Faxbridge(Joined(args, peer.Options()), folder.Path());
  EXPECT_EQ(run.status, c.status) << run.err;
  for (const std::string& line : c.stderrHolds) EXPECT_TRUE(Holds(run.err, line)) << run.err;
  // The refusal goes to the error output alone. The empty transcript and outbox then show that the
  // fault was found before any command reached WinFax, not halfway through the job.
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(peer.Transcript().empty());
  EXPECT_TRUE(peer.OutboxFiles().empty());
}

// In the first table, the rows that expect one of these three messages end with status 1, and the
// rows about options and job files that cannot be used end with 2.
const char* const kNothingToFax = "Information: Nothing to fax - no recipients found. [Yes]\n";
const char* const kNotRunning =
    "Error: Could not open DDE link to WinFax - please make sure program is running [OK]\n";
// A quote given by option brings this message and status 1. The same fault in a job file is told
// with its line and column and gives status 2, as a row of the JobFile table shows.
const char* const kCompanyQuote =
    "Error: Company contains a double quote (\") character, which cannot be sent to WinFax. [OK]\n";

INSTANTIATE_TEST_SUITE_P(
    FaxbridgeCommand, SendErrors,
    testing::Values(
        ErrorCase{"no --to", {"send", "--subject", "Figures"}, "", 1, {kNothingToFax}},
        ErrorCase{"a double quote in an option",
                  {"send", "--to", "555-01-23", "--company", "Smith \"Ltd\""},
                  "",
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
        ErrorCase{"replace_unprintable not true or false",
                  {"send", "--job", "JOB"},
                  "{\"replace_unprintable\": \"yes\", \"recipients\": []}",
                  2,
                  {"job.json:1:25: replace_unprintable: expected true or false"}},
        ErrorCase{"a character outside code page 1252 in a job file",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"555-01-23\", \"company\": \"Łódź\"}\n]}",
                  2,
                  {"job.json:2:39: recipients[0].company: U+0141 'Ł' is not in code page 1252"}},
        ErrorCase{"a character outside code page 1252 in an option",
                  {"send", "--to", "555-01-23", "--company", "Łódź"},
                  "",
                  2,
                  {"--company: character 1 of \"Łódź\": U+0141 'Ł' is not in code page "
                   "1252"},
                  true,
                  true},
        ErrorCase{"an unknown mode",
                  {"send", "--to", "555-01-23", "--mode", "telex"},
                  "",
                  2,
                  {"faxbridge: --mode: expected fax or bft, not \"telex\"\n"}},
        ErrorCase{"a day/month/year date in an option",
                  {"send", "--to", "555-01-23", "--date", "13.6.2027"},
                  "",
                  2,
                  {"faxbridge: --date: 13 is no month: the date is month/day/year, as WinFax's is "
                   "(\"13.6.2027\")\n"}},
        ErrorCase{"a day/month/year date in a job file",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"1\", \"date_to_send\": \"31/12/27\"}\n]}",
                  2,
                  {"job.json:2:35: recipients[0].date_to_send: 31 is no month"}},
        ErrorCase{"WinFax not running", {"send", "--to", "555-01-23"}, "", 1, {kNotRunning}, false},
        ErrorCase{"WinFax not running to receive", {"receive"}, "", 1, {kNotRunning}, false}));

// What the job file holds wrong, or where the command cannot read it: a job-file error (exit
// status 2) naming the file and, where there is one, the line and column.
INSTANTIATE_TEST_SUITE_P(
    JobFile, SendErrors,
    testing::Values(
        ErrorCase{"a double quote in a recipient's value",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": \"1\"},\n  {\"fax_no\": \"2\", \"company\": "
                  "\"Smith \\\"Ltd\\\"\"}\n]}",
                  2,
                  {"job.json:3:37: recipients[1].company: contains a double quote (\") character, "
                   "which cannot be sent to WinFax"}},
        ErrorCase{"a NUL in a setting",
                  {"send", "--job", "JOB"},
                  R"({"cover_page": "a\u0000b", "recipients": [{"fax_no": "1"}]})",
                  2,
                  {"job.json:1:18: cover_page: contains a NUL character"}},
        ErrorCase{"a double quote in a line of the cover text",
                  {"send", "--job", "JOB"},
                  R"({"cover_page_text": ["ok", "\""], "recipients": [{"fax_no": "1"}]})",
                  2,
                  {"job.json:1:29: cover_page_text[1]: contains a double quote"}},
        ErrorCase{"a key given twice, once with an escape",
                  {"send", "--job", "JOB"},
                  R"({"recipients": [{"fax_no": "1", "fax\u005fno": "2"}]})",
                  2,
                  {"job.json:1:33: recipients[0].fax_no: a key given twice"}},
        ErrorCase{"a key given twice, both escaped differently",
                  {"send", "--job", "JOB"},
                  R"({"recipients": [{"f\u0061x_no": "1"}], "recipient\u0073": []})",
                  2,
                  {"job.json:1:40: recipients: a key given twice"}},
        ErrorCase{"a NUL and bytes after the job",
                  {"send", "--job", "JOB"},
                  std::string("{\"recipients\": [{\"fax_no\": \"1\"}]}\n\0garbage", 41),
                  2,
                  {"job.json:2:1: a NUL byte after the job"}},
        ErrorCase{"a number out of range",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [\n  {\"fax_no\": 1e99999}]}",
                  2,
                  {"job.json:2:14: number overflow parsing '1e99999'"}},
        ErrorCase{"nesting deeper than a job can use",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": " + std::string(2000, '[') + std::string(2000, ']') + "}",
                  2,
                  {"job.json:1:79: nested deeper than 64 levels"}},
        ErrorCase{"a folder as the job file",
                  {"send", "--job", "FOLDER"},
                  "",
                  2,
                  {": a folder, not a job file\n"}},

        ErrorCase{"a job file that does not end",
                  {"send", "--job", "/dev/zero"},
                  "",
                  2,
                  {"faxbridge: /dev/zero: larger than 64 MiB, the most a job file may hold\n"},
                  true,
                  true},
        ErrorCase{"a missing attachment in a job file",
                  {"send", "--job", "JOB"},
                  "{\"recipients\": [{\"fax_no\": \"1\"}],\n \"attachment\": \"no-such.pdf\"}",
                  2,
                  {"job.json:2:16: attachment: cannot read \"no-such.pdf\": "}},
        ErrorCase{"a folder as the attachment of a job file",
                  {"send", "--job", "JOB"},
                  R"({"attachment": "/", "recipients": [{"fax_no": "1"}]})",
                  2,
                  {"job.json:1:16: attachment: cannot read \"/\": a folder, not a file"}}));

// Options the command can check before it sets anything: a usage error.
INSTANTIATE_TEST_SUITE_P(
    Options, SendErrors,
    testing::Values(ErrorCase{"a missing attachment",
                              {"send", "--to", "1", "--attachment", "no-such.pdf"},
                              "",
                              2,
                              {"faxbridge: --attachment: cannot read \"no-such.pdf\": "}},
                    ErrorCase{"a folder as the attachment",
                              {"send", "--to", "1", "--attachment", "FOLDER"},
                              "",
                              2,
                              {"\": a folder, not a file\n"}},
                    ErrorCase{"the last of two attachments missing",
                              {"send", "--to", "1", "--attachment", "FILE", "--attachment",
                               "no-such.pdf"},
                              "",
                              2,
                              {"--attachment: cannot read \"no-such.pdf\""}},
                    ErrorCase{"a flag with a value that is no Boolean",
                              {"send", "--to", "1", "--high-resolution=banana"},
                              "",
                              2,
                              {"--high-resolution"}},
                    ErrorCase{"a flag with an empty value",
                              {"send", "--to", "1", "--high-resolution="},
                              "",
                              2,
                              {"--high-resolution: expected a Boolean"}},
                    ErrorCase{"another flag with an empty value",
                              {"send", "--to", "1", "--show-send-screen=", "--subject="},
                              "",
                              2,
                              {"--show-send-screen: expected a Boolean"}},
                    ErrorCase{"a flag's value apart from it",
                              {"send", "--to", "1", "--cover-page-only", "false"},
                              "",
                              2,
                              {"false"}}));

// The worked example's form, edited in each of the two forms a form file has.
class FormEdit : public testing::TestWithParam<bool> {};

// The edit is made in the file itself, so the test works on a copy. For the binary case the copy
// is first converted by the command, which makes this case depend on form convert as well.
TEST_P(FormEdit, ChangesOnlyThatProperty) {
  const bool binary = GetParam();
  TestFolder folder;
  auto form = folder.Path() / "Main.txt";
  std::filesystem::copy_file(FAXBRIDGE_TEST_FORM, form);
  if (binary) {
    const auto dfm = folder.Path() / "Main.dfm";
    ASSERT_EQ(Faxbridge({"form", "convert", form.string(), dfm.string()}, folder.Path()).status, 0);
    // From here on both cases take the same path, with the form to edit being either the text or
    // the converted file.
    form = dfm;
  }
  // Taken after the conversion, so the comparison shows what the edit alone changed.
  const std::string before = testing_support::ReadFileBytes(form);
  const auto run =
      Faxbridge({"form", "edit", form.string(), "ovWinFax1", "FaxNo", "555-99-99"}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;

  std::string expected = before;
  const std::size_t at = expected.find("555-01-23");
  ASSERT_NE(at, std::string::npos);
  // Old and new number are both nine characters long, so swapping the bytes in place gives the
  // whole expected file, even in the binary form, where a string is stored with its length. A new
  // value of another length would need more than this replacement.
  expected.replace(at, 9, "555-99-99");
  // The whole file is compared, so a rewrite that altered spacing, order or any other property
  // would fail here.
  EXPECT_EQ(testing_support::ReadFileBytes(form), expected);
}

// Without a name function the two cases would be told apart only by their index.
INSTANTIATE_TEST_SUITE_P(FaxbridgeCommand, FormEdit, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "Binary" : "Text";
                         });

}  // namespace

// What the package registers and what it carries as its identity, as a designer host sees it.
TEST(FaxbridgeCommand, InspectShowsTheRegistrationsTheEditorsAndTheIdentity) {
  TestFolder folder;
  // No peer is started here: inspect has to work without a WinFax to talk to.
  const auto run = Faxbridge({"inspect"}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The parts are looked for one by one, so their order is free. Leading spaces and a closing line
  // end are in some of them to pin the layout, or to show that nothing follows on that line.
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
  // The option and the subcommand have to print the same single line, and nothing besides it.
  for (const char* asked : {"--version", "version"}) {
    const auto version = Faxbridge({asked}, folder.Path());
    EXPECT_EQ(version.status, 0) << version.err;
    // The version macro is a string literal and is joined with its neighbours when the test is
    // compiled.
    EXPECT_EQ(version.out, "faxbridge " FAXBRIDGE_PROJECT_VERSION "\n") << asked;
  }
  const auto inspect = Faxbridge({"inspect"}, folder.Path());
  EXPECT_TRUE(Holds(inspect.out, "  File version:     " FAXBRIDGE_PROJECT_VERSION ".0\n"))
      << inspect.out;
}

namespace {

// A flag and its traces in the transcript. The traces are the escaped form of the commands, as the
// transcript stores them.
struct FlagCase {
  const char* flag;
  const char* shownWhenOn;   // in the transcript when the flag is on
  const char* shownWhenOff;  // ... and when it is off; nullptr: nothing shows it
};

std::ostream& operator<<(std::ostream& out, const FlagCase& c) { return out << c.flag; }

// Every way of writing a flag's value sets what it says, never the opposite.
class SendFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(SendFlags, TakeTheirValueAsABoolean) {
  const FlagCase& c = GetParam();
  // Each spelling is appended to the flag as it stands, so the empty one is the bare flag and the
  // others need their own equals sign, as in "--high-resolution=off".
  const std::pair<const char*, bool> spellings[] = {
      {"", true},        {"=true", true}, {"=1", true},   {"=yes", true},
      {"=false", false}, {"=0", false},   {"=no", false}, {"=off", false}};
  for (const auto& [spelling, on] : spellings) {
    // Each spelling gets a run and a peer of its own. The rest of the command line is the same
    // throughout, so a difference in the transcript comes from the flag.
    const std::vector<std::string> transcript = TranscriptOf(
        {"send", "--to", "555-01-23", "--cover-page", "cover.cvp", std::string(c.flag) + spelling});
    // Comparing with the expected state checks both directions: the trace has to be there when the
    // flag is on and missing when it is off.
    EXPECT_EQ(AnyHolds(transcript, c.shownWhenOn), on) << c.flag << spelling;
    // A null pointer must not reach AnyHolds, which would build a std::string from it. For
    // --cover-page-only the off state is shown only by the missing "SendFaxUI".
    if (c.shownWhenOff) {
      EXPECT_EQ(AnyHolds(transcript, c.shownWhenOff), !on) << c.flag << spelling;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FaxbridgeCommand, SendFlags,
                         testing::Values(FlagCase{"--high-resolution", "resolution(\\\"HIGH\\\")",
                                                  "resolution(\\\"LOW\\\")"},
                                         FlagCase{"--show-send-screen", "showsendscreen(\\\"1\\\")",
                                                  "showsendscreen(\\\"0\\\")"},
                                         FlagCase{"--cover-page-only", "SendFaxUI", nullptr}),
                         [](const testing::TestParamInfo<FlagCase>& p) {
                           // GoogleTest allows no hyphens in a test name, so only the letters are
                           // kept: "--high-resolution" becomes "highresolution". Two flags that
                           // differ only in other characters would get the same name, which it
                           // refuses.
                           std::string name;
                           // The cast is needed because isalpha is undefined for a negative value
                           // other than EOF, and a plain char may be negative.
                           for (const char* c = p.param.flag; *c; ++c)
                             if (std::isalpha(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace

// An attachment the command can read is named to WinFax by the absolute name of the file it
// checked, by option and by job file: the peer may work in another folder.
TEST(SendCommand, AnAttachmentThatCanBeReadIsSentOnByItsAbsoluteName) {
  TestFolder folder;
  const auto attachment = folder.Path() / "figures.pdf";
  std::ofstream(attachment, std::ios::binary) << "%PDF-1.4\n";
  // The job file names the attachment without a folder, so that it can be found only from the
  // folder the command runs in.
  const auto job = folder.Path() / "job.json";
  std::ofstream(job, std::ios::binary)
      << "{\"attachment\": \"figures.pdf\", \"recipients\": [{\"fax_no\": \"555-01-23\"}]}";
  // In the loop below the search goes on two characters after each find, past the backslash and
  // the one just added. Going on by one would find the added backslash again and never end.
  std::string absolute = attachment.string();
  // As a WinFax command writes it: a backslash doubled.
  for (std::size_t at = absolute.find('\\'); at != std::string::npos;
       at = absolute.find('\\', at + 2))
    absolute.insert(at, 1, '\\');
  // The command runs in the folder that holds the attachment, as a user names it there.
  const std::filesystem::path was = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it has to be put back for the tests that
  // run after this one.
  std::filesystem::current_path(folder.Path());
  // The destructor puts the folder back on every way out, including the early return of a failing
  // ASSERT. As it is declared after the test folder, it runs before that folder's own destructor.
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{was};
  // The first command line names two attachments, of which only the last counts: the missing first
  // one is no fault. The Options table has the opposite case, where the last one is missing and
  // the command refuses.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"send", "--to", "555-01-23", "--attachment", "no-such.pdf",
                                 "--attachment", "figures.pdf"},
        std::vector<std::string>{"send", "--job", job.string()}}) {
    // A new peer for each run, so that the transcript read below holds the commands of that run
    // only.
    CommandPeer peer;
    ASSERT_TRUE(peer.Started());
    const auto run = Faxbridge(Joined(args, peer.Options()), folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto transcript = peer.Transcript();
    EXPECT_TRUE(AnyHolds(transcript, "attach(\\\"" + absolute + "\\\")"))
        << absolute << "\n"
        << testing::PrintToString(transcript);
  }
}

// The largest job the component queues, with long values, is within the job file's limit.
TEST(SendCommand, AJobOfTheMostRecipientsWithLongValuesIsReadWhole) {
  TestFolder folder;
  const auto job = folder.Path() / "job.json";
  {
    // The braces around this block close the stream, so that everything is on the disk before the
    // size is taken and the command reads the file.
    std::ofstream out(job, std::ios::binary);
    const std::string value(64, 'x');
    out << "{\"recipients\": [\n";
    // Each recipient takes 664 bytes and the separator two more, so 65535 of them make about 43.6
    // million bytes, some 41.6 MiB. That is well above 32 MiB and still under the limit of 64.
    for (int i = 0; i < 65535; ++i) {
      out << (i ? ",\n" : "") << "{\"fax_no\": \"" << value << "\"";
      for (const char* key : {"time_to_send", "date_to_send", "attention", "company", "subject",
                              "keywords", "billing_code"})
        out << ", \"" << key << "\": \"" << value << "\"";
      // The mode cannot be the long value, since only "Fax" and "BFT" are accepted and any other
      // would be the first fault named.
      out << ", \"mode\": \"BFT\"}";
    }
    // A fault after the last recipient shows that everything before it was read.
    out << "],\n\"cover_page\": \"a\\\"b\"}";
  }
  // Guards the test itself: were the values shortened, the file could become too small to show
  // anything about the limit.
  EXPECT_GT(std::filesystem::file_size(job), std::uintmax_t{32} << 20);
  const auto run = Faxbridge({"review", "--job", job.string()}, folder.Path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Holds(run.err, "job.json:65537:17: cover_page: contains a double quote")) << run.err;
}

// A job file over the limit is refused whole, by its size.
TEST(SendCommand, AJobFileOverTheLimitIsRefused) {
  TestFolder folder;
  const auto job = folder.Path() / "job.json";
  // The text is a well-formed job, so that the size is the first thing wrong with the file.
  std::ofstream(job, std::ios::binary) << "{\"recipients\": []}";
  // Growing a file this way fills it with zero bytes, here up to one byte more than 64 MiB. Had
  // the text been read first, the fault would have been a NUL byte after the job, so the message
  // shows that the size is checked before.
  std::filesystem::resize_file(job, (std::uintmax_t{64} << 20) + 1);
  const auto run = Faxbridge({"send", "--job", job.string()}, folder.Path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Holds(run.err, "job.json: larger than 64 MiB, the most a job file may hold\n"))
      << run.err;
}

namespace {

// A command line and what its error output must and must not contain. Most rows give no third
// list, and its default then makes the second check empty.
struct SubcommandCase {
  std::vector<std::string> args;
  std::vector<std::string> stderrHolds;
  std::vector<std::string> stderrLacks = {};
};

// The case has no description of its own, so a failure shows its arguments.
std::ostream& operator<<(std::ostream& out, const SubcommandCase& c) {
  return out << testing::PrintToString(c.args);
}

// A subcommand that is not there is named, with the ones there are and the nearest of them.
class UnknownSubcommands : public testing::TestWithParam<SubcommandCase> {};

// No peer is started, and the status is 2 throughout: a wrong word is a usage error that is found
// before WinFax is needed.
TEST_P(UnknownSubcommands, NameTheSubcommandsAndTheNearest) {
  TestFolder folder;
  const auto run = Faxbridge(GetParam().args, folder.Path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  for (const std::string& part : GetParam().stderrHolds)
    EXPECT_TRUE(Holds(run.err, part)) << part << "\nin:\n" << run.err;
  // Words that must be missing are as telling as those that must be there: "nosuch" may not bring
  // a hint, because no name is near enough.
  for (const std::string& part : GetParam().stderrLacks)
    EXPECT_FALSE(Holds(run.err, part)) << part << "\nin:\n" << run.err;
}

// Looked for as one piece, so the names and their order both count. A new subcommand has to be
// added here in its place.
const char* const kSubcommands =
    "send, receive, review, inspect, form, status, cancel, alter, inbox, serve, help, version";

// The near misses cover swapped letters ("sned", "recieve", "eidt"), a name broken off ("inb") and
// one with a letter too many ("recieved"). For a word after form or help form, the names offered
// are those of form, not those of faxbridge.
INSTANTIATE_TEST_SUITE_P(
    FaxbridgeCommand, UnknownSubcommands,
    testing::Values(
        SubcommandCase{{"sned"}, {"\"sned\" is not a subcommand", "\"send\"?", kSubcommands}},
        SubcommandCase{{"--version=x", "recieve"}, {"\"receive\"?"}},
        SubcommandCase{{}, {"faxbridge needs a subcommand: ", kSubcommands}},
        SubcommandCase{{"form", "shwo", "x"},
                       {"\"shwo\" is not a subcommand of faxbridge form; did you mean \"show\"?",
                        "show, convert, edit"}},
        SubcommandCase{{"form"}, {"faxbridge form needs a subcommand: show, convert, edit"}},
        SubcommandCase{{"help", "form", "eidt"}, {"did you mean \"edit\"?"}},
        // A word far from every name gets no hint; a name typed in part gets the whole.
        SubcommandCase{
            {"nosuch"},
            {"faxbridge: \"nosuch\" is not a subcommand of faxbridge. The subcommands: "},
            {"did you mean"}},
        SubcommandCase{{"inb"}, {"did you mean \"inbox\"?"}},
        SubcommandCase{{"recieved"}, {"did you mean \"receive\"?"}, {"received,"}},
        SubcommandCase{{"--bogus", "send"},
                       {"faxbridge: --bogus is not an option of faxbridge (before a subcommand: "
                        "-h/--help, --version)"}},
        // The parser's own messages carry the command's name too.
        SubcommandCase{{"send", "--nosuch"},
                       {"faxbridge: The following argument was not expected: --nosuch\n"}}));

}  // namespace

// help [SUBCOMMAND...] prints what --help prints there.
TEST(FaxbridgeCommand, HelpIsWhatHelpOptionShows) {
  TestFolder folder;
  // The empty topic stands for the command as a whole, where the two calls are plain "--help" and
  // "help"; "form edit" tries a subcommand of a subcommand.
  const std::vector<std::vector<std::string>> topics = {
      {}, {"send"}, {"review"}, {"form"}, {"form", "edit"}};
  for (const std::vector<std::string>& topic : topics) {
    // The words go in different places: the option comes after the topic, as in "form edit
    // --help", and the subcommand before it, as in "help form edit".
    const auto byOption = Faxbridge(Joined(topic, {"--help"}), folder.Path());
    const auto byHelp = Faxbridge(Joined({"help"}, topic), folder.Path());
    EXPECT_EQ(byHelp.status, 0) << byHelp.err;
    EXPECT_EQ(byHelp.out, byOption.out) << testing::PrintToString(topic);
    // Two empty outputs would also be equal, so there has to be some text.
    EXPECT_FALSE(byHelp.out.empty());
  }
}
