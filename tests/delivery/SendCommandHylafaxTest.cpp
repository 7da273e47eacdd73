// faxbridge send --hylafax through the built program, against private HylaFAX servers; what
// arrived is read from the servers' job files and by ghostscript.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EnvironmentScope.h"
#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "RunProgram.h"
#include "WorkedExample.h"

// The Windows build of this suite runs under Wine against the servers of tests/hylafax; a test of
// what only the POSIX build does says why it is left out there.
#ifdef _WIN32
#define NATIVE_ONLY(why) GTEST_SKIP() << "natively only: " << why
#else
// Here the reason is only evaluated and dropped, and the test runs on. In the Windows branch
// GTEST_SKIP returns from the function it stands in, so the macro belongs in the test body itself,
// ahead of the work it guards.
#define NATIVE_ONLY(why) static_cast<void>(why)
#endif

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// What one run of the program left behind. err has had its carriage returns removed by Faxbridge;
// out has not, so a test that splits out into lines must strip them itself.
struct CommandRun {
  int status;
  std::string out, err;
  std::chrono::steady_clock::duration took{};  // from start to exit
};

// The job's kill time counted from its time to send, in seconds. The server sets the kill time
// of a job that goes now as LASTTIME arrives and its time to send at JSUBM, each from its clock's
// second of the moment: the two lie up to the run's length apart, never more.
void ExpectKillAfter(const std::map<std::string, std::string>& file, long long seconds,
                     const CommandRun& run, const std::string& label) {
  // A failed ASSERT returns from this helper only, and the calling test goes on. It also keeps the
  // at() calls below from throwing on a missing field.
  ASSERT_TRUE(file.count("tts") && file.count("killtime")) << label;
  const long long span = std::stoll(file.at("killtime")) - std::stoll(file.at("tts"));
  // The run's length rounded up, plus one second because both times are cut to whole seconds. A
  // run of 2.3 s gives 3 + 1 = 4, so a wanted 5400 accepts spans from 5396 to 5404.
  const long long slack =
      std::chrono::ceil<std::chrono::seconds>(run.took).count() + 1;  // a second begun
  EXPECT_LE(std::abs(span - seconds), slack)
      << label << ": killtime - tts = " << span << ", wanted " << seconds;
}

class SendToHylafax : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto open = FindHylafaxServer(false);
    const auto password = FindHylafaxServer(true);
    // Skipping in SetUp keeps the test body from running, so the tests may use open_ and password_
    // without checking them.
    if (!open || !password) GTEST_SKIP() << "no private HylaFAX servers (FAXBRIDGE_HYLAFAX_DIR)";
    open_ = *open;
    password_ = *password;
    // The folder is named after the running test, so tests do not find each other's letters, job
    // files and transcripts.
    dir_ = TestFolder(std::string("send-hylafax-") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Runs the program's send command with args, which is taken by value because "send" is put
  // before it and the transcript option after it. Runs within one test share the same transcript
  // path.
  CommandRun Faxbridge(std::vector<std::string> args) {
    args.insert(args.begin(), "send");
    args.insert(args.end(), {"--transcript", (dir_ / "transcript.jsonl").string()});
    // A steady clock, so that a change of the system time during the run cannot distort the slack
    // ExpectKillAfter derives from it.
    const auto start = std::chrono::steady_clock::now();
    ProgramRun run = RunProgram(FAXBRIDGE_EXE, args, dir_);
    std::erase(run.err, '\r');  // a Windows program's line ends
    return {run.status, run.out, run.err, std::chrono::steady_clock::now() - start};
  }
  std::string Open() const { return open_.Address.ToString(); }

  // Whether any job of the server's send queue dials number.
  bool Queued(const HylafaxServer& server, const std::string& number) {
    // Only names beginning with q are read as job files, and the rest of the name is the job's id:
    // q12 is job 12. The subscript gives empty text for a job without a number, which then matches
    // no number asked for.
    for (const auto& name : FileNamesIn(server.Spool / "sendq"))
      if (name.starts_with("q") && server.ScheduledJobFile(name.substr(1))["number"] == number)
        return true;
    return false;
  }

  HylafaxServer open_, password_;
  fs::path dir_;
};

TEST_F(SendToHylafax, SendsTheWorkedExampleByOptionsOneServerJobPerRecipient) {
  NATIVE_ONLY(
      "the time zone set in the environment, which a Windows C runtime reads once for the test "
      "program");
  // The sign in a POSIX TZ value counts west of UTC, so IST-5:30 is five and a half hours ahead of
  // it.
  EnvironmentScope zone("TZ", "IST-5:30");
  WriteFileBytes(dir_ / "letter.txt", "Dear Sir,\r\nthe figures (Q1) \\ attached.\r\n");
  // Taken just before and just after the run, these two seconds bracket the time to send that a
  // job going at once may carry. The comparison needs the server to run on the same clock as the
  // test.
  const std::time_t before = std::time(nullptr);
  const CommandRun run = Faxbridge(Joined(
      Joined({"--hylafax", Open(), "--user", "tester"}, WorkedExampleRecipientOptions("00:00")),
      {"--attachment", (dir_ / "letter.txt").string(), "--high-resolution"}));
  const std::time_t after = std::time(nullptr);
  // The notices about the passed time and BFT are warnings: the exit status stays 0 and both jobs
  // are made.
  ASSERT_EQ(run.status, 0) << run.err;
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 2u) << run.out;
  // Midnight has passed today, wherever and whenever the test runs: the jobs go now.
  EXPECT_EQ(run.err,
            "faxbridge: 555-01-23: the time to send 00:00 has passed; sent now\n"
            "faxbridge: 555-04-56: the time to send 00:00 has passed; sent now\n"
            "faxbridge: 555-04-56: binary file transfer (BFT) is not sent by a HylaFAX server; the "
            "recipient gets an ordinary fax of the same documents\n");
  const auto first = open_.ScheduledJobFile(jobs.at("555-01-23"));
  const auto second = open_.ScheduledJobFile(jobs.at("555-04-56"));
  for (const auto* file : {&first, &second}) {
    ASSERT_TRUE(file->count("tts")) << "no time to send";
    EXPECT_GE(std::stoll(file->at("tts")), before);
    EXPECT_LE(std::stoll(file->at("tts")), after);
  }
  const auto fields = testing_support::WorkedExampleJobFields();
  for (const auto& f : fields) {
    // A field missing from the job file compares as "(none)", which shows up in the failure
    // message where at() would have thrown.
    EXPECT_EQ(first.count(f.key) ? first.at(f.key) : "(none)", f.first) << f.key;
    EXPECT_EQ(second.count(f.key) ? second.at(f.key) : "(none)", f.second) << f.key;
  }
  if (kGhostscript.empty()) return;  // the page as ghostscript reads it: natively only
  // The text attachment, laid out, its text as written.
  const std::string doc = first.at("postscript").substr(first.at("postscript").rfind("::") + 2);
  fs::copy_file(open_.Spool / doc, dir_ / "attachment.ps");
  const std::string text = GhostscriptText(dir_ / "attachment.ps");
  // Parentheses and the backslash have a meaning of their own inside PostScript strings, so this
  // line comes back whole only if the layout escaped them.
  EXPECT_NE(text.find("the figures (Q1) \\ attached."), std::string::npos) << text;
}

// The documents of a job file's "postscript" lines, in the order the server sends them.
std::vector<std::string> DocumentsOf(const HylafaxServer& server, const std::string& lines) {
  std::vector<std::string> documents;
  std::size_t pos = 0;
  // The min turns a missing newline into the end of the text, so the last line needs none: for
  // "a\nb" pos goes 0, 2, 4 and the loop stops after two documents. lines must not end in a
  // newline, since the empty line after it would count as one more entry with no "::" to cut at.
  while (pos <= lines.size()) {
    const std::size_t end = std::min(lines.find('\n', pos), lines.size());
    const std::string line = lines.substr(pos, end - pos);
    documents.push_back(ReadFileBytes(server.Spool / line.substr(line.rfind("::") + 2)));
    pos = end + 1;
  }
  return documents;
}

// Each recipient's job holds the cover page, its words as text, then the attachment as written.
TEST_F(SendToHylafax, QueuesEachRecipientWithItsFieldsAndTheCoverBeforeTheAttachment) {
  // Already PostScript, so it needs no layout and can be compared byte for byte with what the
  // server holds.
  const std::string letter =
      "%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n"
      "72 700 moveto (The attached letter) show showpage\n";
  WriteFileBytes(dir_ / "letter.ps", letter);
  const CommandRun run = Faxbridge(Joined(
      Joined(Joined({"--hylafax", Open(), "--user", "tester"}, WorkedExampleRecipientOptions()),
             WorkedExampleCoverOptions()),
      {"--attachment", (dir_ / "letter.ps").string(), "--high-resolution"}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 2u) << run.out;
  const auto fields = WorkedExampleJobFields();
  for (const bool first : {true, false}) {
    const std::string number = first ? "555-01-23" : "555-04-56";
    SCOPED_TRACE(number);
    ASSERT_TRUE(jobs.count(number)) << run.out;
    const auto file = open_.ScheduledJobFile(jobs.at(number));
    for (const auto& f : fields)
      EXPECT_EQ(file.count(f.key) ? file.at(f.key) : "(none)", first ? f.first : f.second) << f.key;
    ASSERT_TRUE(file.count("postscript"));
    const auto documents = DocumentsOf(open_, file.at("postscript"));
    ASSERT_EQ(documents.size(), 2u) << file.at("postscript");
    // The second recipient's cover is checked for the subject, since only the first has a name to
    // look for.
    const std::string onCover = first ? "Sales Desk" : "Quarterly figures";
    // These words are searched in the raw bytes of the cover's PostScript, without ghostscript, so
    // the check also runs where ghostscript is absent. It holds only while the cover keeps its
    // words as plain text.
    for (const std::string& wanted :
         {number, onCover, std::string("Quarterly figures attached."), std::string("tester")})
      EXPECT_NE(documents[0].find(wanted), std::string::npos) << wanted << " in\n" << documents[0];
    EXPECT_EQ(documents[1], letter);
  }
}

// --json: one object a recipient, its number and the id of the job the server holds for it.
TEST_F(SendToHylafax, JsonGivesEachRecipientsNumberAndJobId) {
  WriteFileBytes(dir_ / "letter.ps", "%!PS\n72 700 moveto showpage\n");
  const CommandRun run =
      Faxbridge({"--hylafax", Open(), "--user", "tester", "--json", "--to", "555-35-51", "--to",
                 "555-35-52", "--attachment", (dir_ / "letter.ps").string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string out = run.out;
  std::erase(out, '\r');
  std::vector<nlohmann::json> lines;
  // A line counts only with its newline. The ASSERT fails on output that ends without one, and so
  // keeps end + 1 from wrapping to 0 and the loop from starting over.
  for (std::size_t pos = 0; pos < out.size();) {
    const std::size_t end = out.find('\n', pos);
    ASSERT_NE(end, std::string::npos) << out;
    lines.push_back(nlohmann::json::parse(out.substr(pos, end - pos)));
    pos = end + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << out;
  const char* const numbers[] = {"555-35-51", "555-35-52"};
  for (std::size_t i = 0; i < 2; ++i) {
    // Exactly the two keys read below; a further key in the output fails here.
    ASSERT_EQ(lines[i].size(), 2u) << lines[i];
    EXPECT_EQ(lines[i]["number"], numbers[i]);
    // The printed id is followed back to the server's own file, which shows that number and id
    // belong together and not only that both were printed.
    auto file = open_.ScheduledJobFile(lines[i]["job_id"].get<std::string>());
    EXPECT_EQ(file["number"], numbers[i]) << lines[i];
  }
}

TEST_F(SendToHylafax, SendsTheWorkedExampleJobFileWithItsCoverPages) {
  const CommandRun run =
      Faxbridge({"--hylafax", Open(), "--user", "tester", "--job", FAXBRIDGE_EXAMPLE_JOB});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto jobs = JobsPrinted(run.out);
  ASSERT_EQ(jobs.size(), 2u) << run.out;
  const auto file = open_.ScheduledJobFile(jobs.at("555-01-23"));
  EXPECT_EQ(file.at("receiver"), "Sales Desk");
  const std::string docs = file.at("postscript");
  // Documents are separated by newlines in this field, so no newline means a single document.
  EXPECT_EQ(docs.find('\n'), std::string::npos) << "the cover page alone: " << docs;
  if (kGhostscript.empty()) return;  // the page as ghostscript reads it: natively only
  fs::copy_file(open_.Spool / docs.substr(docs.rfind("::") + 2), dir_ / "cover.ps");
  const std::string text = GhostscriptText(dir_ / "cover.ps");
  for (const char* wanted : {"Sales Desk", "Example Trading", "555-01-23", "Quarterly figures",
                             "tester", "Quarterly figures attached.", "cover.cvp"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " in\n" << text;
}

TEST_F(SendToHylafax, LogsInWithThePasswordFromAFileOrTheEnvironmentOnly) {
  WriteFileBytes(dir_ / "letter.ps", "%!PS-Adobe-3.0\nshowpage\n");
  // The newline ends the file's line and is not part of the password: the login with this file has
  // to succeed.
  WriteFileBytes(dir_ / "right", password_.Password + "\n");
  WriteFileBytes(dir_ / "wrong", "not-the-password\n");
  const std::string server = password_.Address.ToString();
  const std::vector<std::string> job = {"--attachment", (dir_ / "letter.ps").string()};
  // Builds a complete command around the login options given. A different number for each call
  // lets Queued tell which of the runs made a job.
  const auto send = [&](const std::string& number, std::vector<std::string> login) {
    login.insert(login.begin(), {"--hylafax", server, "--user", password_.User, "--to", number});
    login.insert(login.end(), job.begin(), job.end());
    return Faxbridge(login);
  };
  {
    // With the variable set in the surrounding environment, the run without a password file could
    // log in after all, and its expected status of 1 would not hold.
    EnvironmentScope none("FAXBRIDGE_HYLAFAX_PASSWORD", nullptr);
    const CommandRun right = send("555-50-01", {"--password-file", (dir_ / "right").string()});
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(JobsPrinted(right.out).size(), 1u) << right.out;
    const CommandRun wrong = send("555-50-02", {"--password-file", (dir_ / "wrong").string()});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("HylaFAX server " + server), std::string::npos) << wrong.err;
    EXPECT_FALSE(Queued(password_, "555-50-02"));
    const CommandRun missing = send("555-50-03", {"--password-file", (dir_ / "gone").string()});
    // A password file that cannot be read is a usage error with status 2, while a login the server
    // refuses ends with 1.
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "faxbridge: --password-file: cannot read " + (dir_ / "gone").string() + "\n");
    const CommandRun without = send("555-50-04", {});
    EXPECT_EQ(without.status, 1) << without.err;
    // The run with the missing file is left out because its standard error has already been
    // compared as a whole.
    for (const CommandRun* r : {&right, &wrong, &without}) {
      EXPECT_EQ(r->out.find(password_.Password), std::string::npos);
      EXPECT_EQ(r->err.find(password_.Password), std::string::npos);
    }
  }
  // Set only after the block above has ended and its scope has put the variable back, so the two
  // settings do not overlap.
  EnvironmentScope variable("FAXBRIDGE_HYLAFAX_PASSWORD", password_.Password.c_str());
  const CommandRun fromEnvironment = send("555-50-05", {});
  EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
  EXPECT_TRUE(Queued(password_, "555-50-05"));
  EXPECT_EQ(fromEnvironment.out.find(password_.Password), std::string::npos);
  // The transcript would be the easiest place for the password to slip into, as the path is given
  // on each run by Faxbridge.
  EXPECT_EQ(std::string(ReadFileBytes(dir_ / "transcript.jsonl")).find(password_.Password),
            std::string::npos);
}

// --hylafax given alone: the server and the user from the environment (FAXSERVER, FAXUSER),
// then the settings file; an option over the environment over the file. The user is read
// back as the owner of the server's job.
TEST_F(SendToHylafax, TheServerAndUserComeFromTheOptionThenTheEnvironmentThenTheSettingsFile) {
  NATIVE_ONLY("the settings file found through XDG_CONFIG_HOME");
  WriteFileBytes(dir_ / "letter.ps", "%!PS-Adobe-3.0\nshowpage\n");
  // Nothing is expected to listen on port 1. Wherever this address stands in a lower-ranked
  // source, a run that wrongly preferred it would fail to connect instead of passing unnoticed.
  const std::string down = "127.0.0.1:1";
  // One arrangement of the three sources. An empty text leaves that source out: no option value,
  // no variable, or no line in the settings file.
  struct Case {
    const char* what;
    std::string option, variable, file;              // the server each names ("": none)
    std::string userOption, userVariable, userFile;  // the user each names
    int status;
    const char* owner;  // of the job made; or what the message holds
  };
  const std::vector<Case> cases = {
      {"the environment alone", "", Open(), "", "", "env-user", "", 0, "env-user"},
      {"the settings file alone", "", "", Open(), "", "", "file-user", 0, "file-user"},
      {"the option over the environment", Open(), down, "", "opt-user", "env-user", "", 0,
       "opt-user"},
      {"the environment over the file", "", Open(), down, "", "env-user", "file-user", 0,
       "env-user"},
      {"none", "", "", "", "", "", "", 2, "set FAXSERVER"}};
  // Gives each case its own settings folder and fax number: the first uses config-1 and 555-61-01.
  // A job left by an earlier case can therefore not be mistaken for this one's.
  int number = 0;
  for (const Case& c : cases) {
    const fs::path home = dir_ / ("config-" + std::to_string(++number));
    fs::create_directories(home / "faxbridge");
    // The settings file exists in each case, even where it names nothing, and its comment line has
    // to be passed over.
    std::string settings = "# the server named once\n";
    if (!c.file.empty()) settings += "hylafax = " + c.file + "\n";
    if (!c.userFile.empty()) settings += "user = " + c.userFile + "\n";
    WriteFileBytes(home / "faxbridge" / "config", settings);
    EnvironmentScope config("XDG_CONFIG_HOME", home.string().c_str());
    // nullptr takes the variable away, which differs from setting it to empty text, and keeps a
    // value from the surrounding environment out of the case.
    EnvironmentScope server("FAXSERVER", c.variable.empty() ? nullptr : c.variable.c_str());
    EnvironmentScope user("FAXUSER", c.userVariable.empty() ? nullptr : c.userVariable.c_str());
    const std::string fax = "555-61-0" + std::to_string(number);
    // Without a value, --hylafax is directly followed by --user or --to, which must not be taken
    // for the server's address.
    std::vector<std::string> args = {"--hylafax"};
    if (!c.option.empty()) args.push_back(c.option);
    if (!c.userOption.empty()) args.insert(args.end(), {"--user", c.userOption});
    args.insert(args.end(), {"--to", fax, "--attachment", (dir_ / "letter.ps").string()});
    const CommandRun run = Faxbridge(args);
    ASSERT_EQ(run.status, c.status) << c.what << ": " << run.err;
    if (c.status != 0) {
      // In a failing case owner holds the words the message must contain, and there is no job to
      // look up.
      EXPECT_NE(run.err.find(c.owner), std::string::npos) << c.what << ": " << run.err;
      continue;
    }
    const auto jobs = JobsPrinted(run.out);
    ASSERT_EQ(jobs.count(fax), 1u) << c.what << ": " << run.out;
    EXPECT_EQ(open_.ScheduledJobFile(jobs.at(fax))["owner"], c.owner) << c.what;
  }
}

TEST_F(SendToHylafax, SendsAUtf8TextAsWrittenRefusingOrReplacingWhatThePageCannotShow) {
  NATIVE_ONLY("job files that name the attachment by a POSIX path");
  WriteFileBytes(dir_ / "letter.txt",
                 "Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D\n"
                 "Dear \xC5\x81ukasz,\n");
  const std::string letter = (dir_ / "letter.txt").string();
  const CommandRun refused =
      Faxbridge({"--hylafax", Open(), "--to", "555-86-01", "--attachment", letter});
  EXPECT_EQ(refused.status, 2) << refused.err;
  EXPECT_EQ(refused.err, "faxbridge: --attachment: " + letter +
                             ":2:6: U+0141 '\xC5\x81' cannot be shown on the page: it is not in "
                             "code page 1252 (--replace-unprintable sends it as '?')\n");
  // The text is checked before anything is queued, so a refusal leaves no job behind.
  EXPECT_FALSE(Queued(open_, "555-86-01"));
  // A job file's attachment is checked the same way.
  WriteFileBytes(dir_ / "job.json", "{\"attachment\": \"" + letter +
                                        "\", \"recipients\": [{\"fax_no\": \"555-86-03\"}]}");
  const CommandRun job = Faxbridge({"--hylafax", Open(), "--job", (dir_ / "job.json").string()});
  EXPECT_EQ(job.status, 2) << job.err;
  // Everything before the letter's path is compared exactly: the job file and its key come first,
  // then the same place and character as for the option.
  EXPECT_EQ(job.err.substr(0, job.err.find(letter)),
            "faxbridge: " + (dir_ / "job.json").string() + ": attachment: ");
  EXPECT_NE(job.err.find(letter + ":2:6: U+0141"), std::string::npos) << job.err;
  EXPECT_FALSE(Queued(open_, "555-86-03"));
  // The job file's own key does what --replace-unprintable does. The replaced letter counts as 1
  // character although it takes two bytes in UTF-8.
  WriteFileBytes(dir_ / "replacing.json", "{\"attachment\": \"" + letter +
                                              "\", \"replace_unprintable\": true, "
                                              "\"recipients\": [{\"fax_no\": \"555-86-04\"}]}");
  const CommandRun replacing =
      Faxbridge({"--hylafax", Open(), "--job", (dir_ / "replacing.json").string()});
  EXPECT_EQ(replacing.status, 0) << replacing.err;
  EXPECT_EQ(replacing.err,
            "faxbridge: the attachment: 1 character the page cannot show sent as '?'\n");
  EXPECT_EQ(JobsPrinted(replacing.out).size(), 1u) << replacing.out;

  const CommandRun sent = Faxbridge(
      {"--hylafax", Open(), "--to", "555-86-02", "--attachment", letter, "--replace-unprintable"});
  ASSERT_EQ(sent.status, 0) << sent.err;
  EXPECT_EQ(sent.err, "faxbridge: the attachment: 1 character the page cannot show sent as '?'\n");
  const auto jobs = JobsPrinted(sent.out);
  ASSERT_EQ(jobs.size(), 1u) << sent.out;
  const auto file = open_.ScheduledJobFile(jobs.at("555-86-02"));
  const std::string doc = file.at("postscript").substr(file.at("postscript").rfind("::") + 2);
  if (kGhostscript.empty()) return;  // the page as ghostscript reads it: natively only
  fs::copy_file(open_.Spool / doc, dir_ / "letter.ps");
  const std::string text = GhostscriptText(dir_ / "letter.ps");
  // Replacing touches only what the code page lacks: the first line keeps its accent, euro sign
  // and quotes, while the second has '?' for its one missing letter.
  EXPECT_NE(text.find("Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Dear ?ukasz,"), std::string::npos) << text;
  EXPECT_TRUE(GhostscriptPictures(dir_ / "letter.ps", "letter"));
}

TEST_F(SendToHylafax, FailsNamingTheServerAndWhatItRefusedLeavingNoJob) {
  WriteFileBytes(dir_ / "letter.txt", "Dear Sir,\r\n");
  const std::string letter = (dir_ / "letter.txt").string();
  // Only the start of the message is given, since its end can be the system's own wording, as with
  // a failed connection. Status 1 is a job that could not be sent, 2 a command line or file that
  // is wrong.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of standard error
  } cases[] = {
      {"the server down",
       {"--hylafax", "127.0.0.1:1", "--to", "555-60-01", "--attachment", letter},
       1,
       "faxbridge: HylaFAX server 127.0.0.1:1: the connection failed: "},
      {"a missing attachment",
       {"--hylafax", Open(), "--to", "555-60-02", "--attachment", (dir_ / "gone.ps").string()},
       2,
       "faxbridge: --attachment: cannot read \"" + (dir_ / "gone.ps").string() + "\""},
      {"a date that does not parse",
       {"--hylafax", Open(), "--to", "555-60-03", "--time", "18:30", "--date", "02.30.2024",
        "--attachment", letter},
       1,
       "faxbridge: the job was not sent to HylaFAX server " + Open() +
           ": recipient 1 (555-60-03): the date to send \"02.30.2024\" is not a date"},
      {"nothing to send",
       {"--hylafax", Open(), "--to", "555-60-04"},
       1,
       "faxbridge: the job was not sent to HylaFAX server " + Open() +
           ": the job has nothing to send"},
      {"not an address",
       {"--hylafax", "host:port", "--to", "555-60-05", "--attachment", letter},
       2,
       "faxbridge: --hylafax: "},
      {"with --dde",
       {"--hylafax", Open(), "--dde", "--to", "555-60-06", "--attachment", letter},
       2,
       "faxbridge: --hylafax: the job is queued through the embedded winfaxsim, not --dde"},
      {"--user alone",
       {"--user", "tester", "--to", "555-60-07", "--attachment", letter},
       2,
       "faxbridge: --user requires --hylafax"},
      {"--page-size alone",
       {"--page-size", "a4", "--to", "555-60-08", "--attachment", letter},
       2,
       "faxbridge: --page-size requires --hylafax"},
  };
  // The server's settings of a job, each refused naming its option; no job is made.
  const std::pair<std::vector<std::string>, std::string> settings[] = {
      {{"--page-size", "a5"}, "--page-size: a5 is not a page size: a4, letter or legal"},
      {{"--kill-after", "0"}, "--kill-after: 0 is not a time to give up"},
      {{"--kill-after", "100d"}, "--kill-after: 100d is not a time to give up"},
      {{"--kill-after", "3 h"}, "--kill-after: 3 h is not a time to give up"},
      {{"--max-tries", "0"}, "--max-tries: 0 is not a whole number from 1 to 255"},
      {{"--max-dials", "7x"}, "--max-dials: 7x is not a whole number from 1 to 255"},
      {{"--priority", "256"}, "--priority: 256 is not a whole number from 0 to 255"},
      {{"--notify", "never"}, "--notify: never is not a time to mail: failed, done or requeued"},
      {{"--notify-address", "ops"}, "--notify-address: ops is not a mail address (user@host)"},
      {{"--notify-address", "ops@example.org\tx"}, "--notify-address: "},
  };
  // The command is complete and valid before the setting is added, so the setting is the only
  // thing left to refuse.
  for (const auto& [setting, err] : settings) {
    std::vector<std::string> args = {"--hylafax", Open(),         "--to",
                                     "555-60-09", "--attachment", letter};
    args.insert(args.end(), setting.begin(), setting.end());
    const CommandRun run = Faxbridge(args);
    EXPECT_EQ(run.status, 2) << setting[0] << ": " << run.err;
    // 11 is the length of "faxbridge: ", so exactly the prefix and the expected text are compared
    // and the rest of the message is free. The last setting makes use of that and pins only the
    // option's name.
    EXPECT_EQ(run.err.substr(0, err.size() + 11), "faxbridge: " + err) << setting[1];
  }
  for (const auto& c : cases) {
    const CommandRun run = Faxbridge(c.args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.name;
    EXPECT_TRUE(JobsPrinted(run.out).empty()) << c.name << ": " << run.out;
  }
  // These are the numbers of the runs that name the open server, the only ones that could have
  // left a job in its queue. The others name an address without a server or give no --hylafax.
  for (const char* number : {"555-60-02", "555-60-03", "555-60-04", "555-60-06", "555-60-09"})
    EXPECT_FALSE(Queued(open_, number)) << number;
}

TEST_F(SendToHylafax, SetsThePageSizeKillTimeTriesDialsPriorityAndNotification) {
  NATIVE_ONLY("the paper of the locale named in LANG");
  WriteFileBytes(dir_ / "letter.txt", "Dear Sir,\r\n");
  const std::string letter = (dir_ / "letter.txt").string();
  // LC_ALL and LC_PAPER rank above LANG, so either of them in the surrounding environment would
  // override the locale a case sets.
  EnvironmentScope all("LC_ALL", nullptr), paper("LC_PAPER", nullptr), lang("LANG", nullptr);
  // The job file holds the page in whole millimetres, cut down: letter is 612 by 792 points, or
  // 215.9 by 279.4 mm, held as 215 and 279. A4 shows as 209 by 296.
  const struct {
    const char* name;
    const char* locale;  // LANG
    std::vector<std::string> args;
    std::map<std::string, std::string> file;  // the server's job file's fields
    // A bare number is minutes, so 45 gives 45 * 60 = 2700, and 1d12h gives 36 hours. Cases
    // without --kill-after expect 3 * 3600 - 60 = 10740, one minute short of three hours.
    long long killAfter;                      // seconds from the time to send
    const char* paper;                        // the cover's and the text's bounding box, in points
  } cases[] = {
      {"every setting",
       nullptr,
       {"--page-size", "A4", "--kill-after", "90m", "--max-tries", "5", "--max-dials", "7",
        "--priority", "100", "--notify", "requeued", "--notify-address", "ops@example.org"},
       {{"pagewidth", "209"},
        {"pagelength", "296"},
        {"maxtries", "5"},
        {"maxdials", "7"},
        {"schedpri", "100"},
        {"notify", "when done+requeued"},
        {"mailaddr", "ops@example.org"}},
       90 * 60,
       "595 842"},
      {"legal, a day and a half, mail when done",
       nullptr,
       {"--page-size", "legal", "--kill-after", "1d12h", "--notify", "done"},
       {{"pagewidth", "215"}, {"pagelength", "355"}, {"notify", "when done"}},
       36 * 3600,
       "612 1008"},
      {"a4 from a German locale",
       "de_DE.UTF-8",
       {"--notify", "failed"},
       {{"pagewidth", "209"}, {"pagelength", "296"}, {"notify", "none"}},
       3 * 3600 - 60,
       "595 842"},
      {"letter from a Canadian locale",
       "fr_CA.UTF-8",
       {"--kill-after", "45"},
       {{"pagewidth", "215"}, {"pagelength", "279"}},
       45 * 60,
       "612 792"},
      {"letter where no country is named",
       "C",
       {},
       {{"pagewidth", "215"}, {"pagelength", "279"}},
       3 * 3600 - 60,
       "612 792"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Lasts for one turn of the loop, so a locale does not carry over to the next case; a nullptr
    // leaves LANG unset.
    EnvironmentScope locale("LANG", c.locale);
    const std::string number = "555-78-0" + std::to_string(++n);
    std::vector<std::string> args = {"--hylafax",    Open(),     "--user",       "tester",
                                     "--to",         number,     "--attachment", letter,
                                     "--cover-page", "basic.cvp"};
    // The case's options come last, after a cover page and a text attachment that are the same
    // throughout, so two documents are expected for each job.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandRun run = Faxbridge(args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const auto file = open_.ScheduledJobFile(JobsPrinted(run.out).at(number));
    // Only the fields a case lists are compared; the others are left to the server and the
    // program's defaults.
    for (const auto& [key, value] : c.file)
      EXPECT_EQ(file.count(key) ? file.at(key) : "(none)", value) << c.name << ": " << key;
    ExpectKillAfter(file, c.killAfter, run, c.name);
    // The cover page and the text attachment, laid out on that paper.
    std::vector<std::string> docs;
    // A document may stand under either key, so both are read and the count below does not depend
    // on which one the server is using at the moment.
    for (const char* key : {"!postscript", "postscript"})
      for (std::size_t at = 0; file.count(key) && at < file.at(key).size();) {
        const std::size_t end = file.at(key).find('\n', at);
        // On the last entry end is npos; the length is then far too large and substr cuts it at
        // the end of the text.
        const std::string entry = file.at(key).substr(at, end - at);
        docs.push_back(entry.substr(entry.rfind("::") + 2));
        // An entry without a newline is the last one, so at moves to the end; adding 1 to npos
        // would wrap to 0 and read the same entries for ever.
        at = end == std::string::npos ? file.at(key).size() : end + 1;
      }
    // Without this count, a missing cover page or attachment would let the loop below pass with
    // fewer boxes checked.
    ASSERT_EQ(docs.size(), 2u) << c.name;
    for (const std::string& doc : docs) {
      const std::string text = ReadFileBytes(open_.Spool / doc);
      // The newline after the size makes the box match to its end, so a longer number beginning
      // with the same digits does not pass.
      EXPECT_NE(text.find(std::string("%%BoundingBox: 0 0 ") + c.paper + "\n"), std::string::npos)
          << c.name << ": " << doc;
    }
  }
}

TEST_F(SendToHylafax, TakesTheServerSettingsFromTheJobFileUnderTheOptions) {
  NATIVE_ONLY("job files that name the attachment by a POSIX path");
  WriteFileBytes(dir_ / "letter.ps", "%!PS-Adobe-3.0\nshowpage\n");
  const auto jobFile = [&](const std::string& settings) {
    WriteFileBytes(dir_ / "job.json", "{\n  \"attachment\": \"" + (dir_ / "letter.ps").string() +
                                          "\",\n" + settings +
                                          "  \"recipients\": [{\"fax_no\": \"555-79-01\"}]\n}\n");
    return (dir_ / "job.json").string();
  };
  const std::string job = jobFile(
      "  \"page_size\": \"legal\", \"kill_after\": \"2h\", \"max_tries\": 4,\n"
      "  \"max_dials\": \"6\", \"priority\": 90, \"notify\": \"done\",\n"
      "  \"notify_address\": \"ops@example.org\",\n");
  // The two options meet values in the file: priority 20 wins over 90 and 9 dials over 6. The
  // remaining settings must come through from the file, whether written as a number like max_tries
  // or as a string like max_dials.
  const CommandRun run = Faxbridge({"--hylafax", Open(), "--user", "tester", "--job", job,
                                    "--priority", "20", "--max-dials", "9"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto file = open_.ScheduledJobFile(JobsPrinted(run.out).at("555-79-01"));
  const std::map<std::string, std::string> wanted = {{"pagewidth", "215"},
                                                     {"pagelength", "355"},
                                                     {"maxtries", "4"},
                                                     {"maxdials", "9"},
                                                     {"schedpri", "20"},
                                                     {"notify", "when done"},
                                                     {"mailaddr", "ops@example.org"}};
  for (const auto& [key, value] : wanted)
    EXPECT_EQ(file.count(key) ? file.at(key) : "(none)", value) << key;
  ExpectKillAfter(file, 2 * 3600, run, "kill_after 2h");

  // A bad value names its place in the file; a setting needs --hylafax.
  const struct {
    // The column in err is where the value begins: two spaces, "page_size" with its quotes, a
    // colon and a space take 15 characters, so the value is at 16. The shorter name priority puts
    // it at 15, notify at 13.
    std::string settings;
    // Whether the run gets --hylafax. Without it even a valid notify is refused, because there is
    // no server job for it to apply to.
    bool server;
    std::string err;
  } faults[] = {
      {"  \"page_size\": \"a5\",\n", true,
       "faxbridge: " + job + ":3:16: page_size: a5 is not a page size: a4, letter or legal\n"},
      {"  \"max_tries\": true,\n", true,
       "faxbridge: " + job + ":3:16: max_tries: expected a string or a whole number\n"},
      {"  \"priority\": 300,\n", true,
       "faxbridge: " + job + ":3:15: priority: 300 is not a whole number from 0 to 255\n"},
      {"  \"notify\": \"done\",\n", false,
       "faxbridge: " + job +
           ":3:13: notify: a setting of the HylaFAX server's job, which needs --hylafax\n"},
  };
  for (const auto& f : faults) {
    // The returned path is dropped, being the one job already holds; only the rewritten content
    // matters here.
    jobFile(f.settings);
    std::vector<std::string> args = {"--job", job};
    if (f.server) args.insert(args.begin(), {"--hylafax", Open(), "--user", "tester"});
    const CommandRun bad = Faxbridge(args);
    EXPECT_EQ(bad.status, 2) << f.settings;
    EXPECT_EQ(bad.err, f.err);
  }
}

TEST_F(SendToHylafax, ThePageSizeComesFromTheOptionThenTheSettingsFileThenTheLocale) {
  NATIVE_ONLY("the settings file found through XDG_CONFIG_HOME and the locale named in LANG");
  WriteFileBytes(dir_ / "letter.ps", "%!PS-Adobe-3.0\nshowpage\n");
  // A German locale means A4. A width of 215 in the second case can then come only from the
  // settings file, and 209 in the third shows that the file's legal gave way to the option.
  EnvironmentScope all("LC_ALL", nullptr), paper("LC_PAPER", nullptr), lang("LANG", "de_DE.UTF-8");
  // The program looks for faxbridge/config below this folder, which is why the test writes its
  // settings there.
  EnvironmentScope config("XDG_CONFIG_HOME", dir_.string().c_str());
  const fs::path file = dir_ / "faxbridge" / "config";
  fs::create_directories(file.parent_path());
  const struct {
    const char* settings;
    std::vector<std::string> args;
    const char* width;  // the job file's pagewidth; nullptr: a usage error
  } cases[] = {
      {"", {}, "209"},
      {"# paper\npage_size = legal\n", {}, "215"},
      {"page_size = legal\n", {"--page-size", "a4"}, "209"},
      {"\npage_size = a5\n", {}, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Replaces the whole file for each case, so no setting is left over from the one before. The
    // first case leaves it empty, and the locale decides.
    WriteFileBytes(file, c.settings);
    const std::string number = "555-88-0" + std::to_string(++n);
    std::vector<std::string> args = {
        "--hylafax", Open(), "--user",       "tester",
        "--to",      number, "--attachment", (dir_ / "letter.ps").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandRun run = Faxbridge(args);
    if (!c.width) {
      EXPECT_EQ(run.status, 2) << c.settings;
      EXPECT_EQ(run.err, "faxbridge: " + file.string() +
                             ":2: page_size: a5 is not a page size: a4, letter or legal\n");
      // The settings file is read and refused before the server is given a job, even though the
      // rest of the command is valid.
      EXPECT_FALSE(Queued(open_, number));
      continue;
    }
    ASSERT_EQ(run.status, 0) << c.settings << run.err;
    EXPECT_EQ(open_.ScheduledJobFile(JobsPrinted(run.out).at(number))["pagewidth"], c.width)
        << c.settings;
  }
}

}  // namespace
