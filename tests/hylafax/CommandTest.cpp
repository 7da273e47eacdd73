// faxbridge status, cancel and inbox against the private HylaFAX server, through the built
// program; what they did is read back from the server's own files and faxstat.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <hylafax/Client.h>
#include <vcl/CalendarTime.h>

#include "EnvironmentScope.h"
#include "HylafaxServer.h"

namespace {

// The program's output with Windows' line ends made plain.
testing_support::ProgramRun Plain(testing_support::ProgramRun run) {
  // Every '\r' goes, not just those before a '\n', so expectations such as "DIALSTRING:
  // 555-31-41\n" match on each platform.
  for (std::string* text : {&run.out, &run.err}) std::erase(*text, '\r');
  return run;
}

using namespace std::chrono_literals;
using testing_support::HylafaxServer;
using testing_support::ProgramRun;

// A time as the UTC calendar shows it, in strftime's format.
std::string UtcText(std::time_t time, const char* format) {
  const std::tm utc = vcl::UtcCalendarTime(time).value_or(std::tm{});
  char text[32];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

// A value of the server's job file ("tts" for the time to send, in seconds since 1970).
std::int64_t JobFileValue(const std::filesystem::path& file, const std::string& name) {
  const std::string text = "\n" + testing_support::ReadFileBytes(file);
  const auto at = text.find("\n" + name + ":");
  if (at == std::string::npos) return -1;
  return std::stoll(text.substr(at + name.size() + 2));
}

class ServerCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = testing_support::FindHylafaxServer(false);
    // The skip leaves SetUp at once, so server_ and folder_ keep their defaults. The test body is
    // then not run, but TearDown still is, which is why it checks for an empty folder_.
    if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *found;
    // The clock's tick count gives each test a folder of its own, so files left by an earlier run
    // are not mistaken for this one's.
    folder_ = std::filesystem::temp_directory_path() /
              ("hylafax-command-test-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so a file still held
    // open does not fail a finished test.
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  ProgramRun Faxbridge(std::vector<std::string> args) {
    // The server options go in right after the command word: {"status", "--json"} becomes status
    // --hylafax ADDRESS --user tester --json. args must therefore hold at least the command.
    args.insert(args.begin() + 1, {"--hylafax", server_.Address.ToString(), "--user", "tester"});
    return Plain(testing_support::RunProgram(FAXBRIDGE_EXE, args, folder_));
  }

  std::string SubmitOne(const std::string& number, const std::string& recipient,
                        const std::vector<hylafax::Parameter>& more = {},
                        const std::string& document = "%!PS\n72 700 moveto showpage\n") {
    hylafax::Client client(server_.Address, {"tester", std::nullopt});
    hylafax::JobSubmission job;
    job.Parameters = {{"LASTTIME", "000259"}, {"DIALSTRING", number}, {"TOUSER", recipient}};
    job.Parameters.insert(job.Parameters.end(), more.begin(), more.end());
    job.Documents = {client.Upload({"page", hylafax::DocumentFormat::PostScript, document})};
    return client.Submit(job);
  }

  // A job an hour on by the server's clock, so that the server leaves it alone meanwhile; the
  // clock is read from the time to send of a job made now (to cancel with it).
  struct HourOn {
    std::string now;         // the job made now
    std::int64_t serverNow;  // its time to send: the server's clock
    std::string id;          // the job an hour on
  };
  HourOn SubmitAnHourOn(const std::string& nowNumber, const std::string& number,
                        const std::string& recipient,
                        const std::string& document = "%!PS\n72 700 moveto showpage\n") {
    HourOn job;
    job.now = SubmitOne(nowNumber, "Now");
    job.serverNow = JobFileValue(server_.Spool / "sendq" / ("q" + job.now), "tts");
    EXPECT_GT(job.serverNow, 0);
    job.id = SubmitOne(
        number, recipient,
        {{"SENDTIME", UtcText(static_cast<std::time_t>(job.serverNow + 3600), "%Y%m%d%H%M")}},
        document);
    return job;
  }

  // The job file once its key holds value: the scheduler writes an altered job's file a moment
  // after the server has taken the change. Waited for up to 20 s; the last file read otherwise.
  std::map<std::string, std::string> JobFileWith(const std::string& id, const std::string& key,
                                                 const std::string& value) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    auto file = server_.JobFile(id);
    while (file[key] != value && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
      file = server_.JobFile(id);
    }
    return file;
  }

  HylafaxServer server_;
  std::filesystem::path folder_;
};

TEST_F(ServerCommand, StatusListsTheJobsAndOneJobsParameters) {
  const std::string id = SubmitOne("555-31-41", "Status Reader");
  auto run = Faxbridge({"status"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("JOB   STATE    NUMBER           RECIPIENT            PAGES", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("\n" + id + " "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("555-31-41"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Status Reader"), std::string::npos) << run.out;
  run = Faxbridge({"status", "--no-header"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("JOB "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(id + " "), std::string::npos) << run.out;

  run = Faxbridge({"status", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"id\":\"" + id + "\",\"state\":"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"recipient\":\"Status Reader\""), std::string::npos) << run.out;

  run = Faxbridge({"status", "--job", id});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("DIALSTRING: 555-31-41\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("TOUSER: Status Reader\n"), std::string::npos) << run.out;
  // In JSON, the keys in snake_case as every JSON of the command has them.
  run = Faxbridge({"status", "--job", id, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"dialstring\":\"555-31-41\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"touser\":\"Status Reader\""), std::string::npos) << run.out;
}

// The environment variable set, or removed for an empty value.
void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
#endif
}

TEST_F(ServerCommand, StatusShowsTheSendTimeInLocalTimeAndThePagesSentOfTheTotal) {
  const auto [now, serverNow, id] =
      SubmitAnHourOn("555-27-17", "555-27-18", "Later Reader",
                     "%!PS\n72 700 moveto showpage\n72 700 moveto showpage\n72 700 moveto "
                     "showpage\n");
  ASSERT_GT(serverNow, 0);
  const auto jobFile = server_.Spool / "sendq" / ("q" + id);
  const std::int64_t sendTime = JobFileValue(jobFile, "tts");
  ASSERT_GT(sendTime, serverNow);
  // As if one page of the three had gone: the server's job file says so.
  std::string kept = testing_support::ReadFileBytes(jobFile);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\nnpages:0\n", "\nnpages:1\n"},
        {"\ntotpages:0\n", "\ntotpages:3\n"}}) {
    const auto at = kept.find(from);
    ASSERT_NE(at, std::string::npos) << kept;
    kept.replace(at, from.size(), to);
  }
  std::ofstream(jobFile, std::ios::binary) << kept;
  const char* const zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  SetEnvironment("TZ", "IST-05:30");
  auto run = Faxbridge({"status"});
  auto json = Faxbridge({"status", "--json"});
  SetEnvironment("TZ", saved);
  // Shown where the clock is 5 h 30 min ahead of UTC.
  const std::string shown =
      UtcText(static_cast<std::time_t>(sendTime + 5 * 3600 + 30 * 60), "%Y-%m-%d %H:%M");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto line = "\n" + run.out;
  const auto at = line.find("\n" + id + " ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string job = line.substr(at + 1, line.find('\n', at + 1) - at - 1);
  EXPECT_NE(job.find(" pages 1/3 "), std::string::npos) << job;
  EXPECT_NE(job.find(" " + shown + " "), std::string::npos) << job << " not at " << shown;
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("{\"id\":\"" + id + "\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"pages\":1,\"total_pages\":3,"), std::string::npos) << json.out;
  const std::string iso =
      UtcText(static_cast<std::time_t>(sendTime + 5 * 3600 + 30 * 60), "%Y-%m-%dT%H:%M:%S+05:30");
  EXPECT_NE(json.out.find("\"send_time\":\"" + iso + "\""), std::string::npos) << json.out;
  EXPECT_EQ(Faxbridge({"cancel", id, now}).status, 0);
}

// Each id is tried, whatever became of the ones before it; what is no job id is refused before
// the server is asked about it ("default" would name the server's default job).
TEST_F(ServerCommand, CancelGoesOnPastARefusalAndTakesOnlyJobIds) {
  const std::string first = SubmitOne("555-01", "First");
  const std::string second = SubmitOne("555-02", "Second");
  auto run = Faxbridge({"cancel", "999999", first, "default", "7x", second});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "job " + first + ": cancelled\njob " + second + ": cancelled\n");
  for (const char* refused : {"job 999999", "not a job id: \"default\"", "not a job id: \"7x\""})
    EXPECT_NE(run.err.find(refused), std::string::npos) << refused << "\n" << run.err;
  for (const std::string& id : {first, second}) {
    for (int i = 0; i < 100 && server_.InQueue("sendq", id); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(server_.InQueue("sendq", id)) << id;
  }

  const std::string third = SubmitOne("555-03", "Third");
  run = Faxbridge({"cancel", "--json", "999999", third});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.rfind("{\"id\":\"999999\",\"cancelled\":false,\"error\":\"", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n{\"id\":\"" + third + "\",\"cancelled\":true}\n"), std::string::npos)
      << run.out;

  for (const char* id : {"default", "7x", "-1", ""}) {
    run = Faxbridge({"status", "--job", id});
    EXPECT_EQ(run.status, 1) << id << ": " << run.err;
    EXPECT_EQ(run.out, "") << id;
    EXPECT_NE(run.err.find("not a job id"), std::string::npos) << id << ": " << run.err;
  }
}

TEST_F(ServerCommand, CancelRemovesAJobAndRefusesAnUnknownOneWithTheServersWords) {
  const std::string id = SubmitOne("555", "Cancelled");
  auto run = Faxbridge({"cancel", id});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "job " + id + ": cancelled\n");
  // Polls for at most 100 x 50 ms, about 5 s, as the queue file may outlast the reply to the
  // cancel. The loop also ends when the tries run out, so the queue is checked once more after it.
  for (int i = 0; i < 100 && server_.InQueue("sendq", id); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(server_.InQueue("sendq", id));
  // The listing is a second witness beside the queue folder; when faxstat gives none, only the
  // folder counts.
  if (const auto listing = server_.Faxstat("-s", folder_ / "faxstat")) {
    EXPECT_EQ(listing->find("\n" + id + " "), std::string::npos) << *listing;
  }

  run = Faxbridge({"cancel", "999999"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("job 999999"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
}

TEST_F(ServerCommand, AlterMovesAQueuedJobsTimeToSendKillTimeTriesAndPriority) {
  const auto [now, serverNow, id] = SubmitAnHourOn("555-35-00", "555-35-03", "Later");
  ASSERT_GT(serverNow, 0);
  // Two hours on, given in the local time of a zone 5 h 30 min ahead of UTC.
  const std::int64_t sendTime = (serverNow + 2 * 3600) / 60 * 60;
  const std::string local =
      UtcText(static_cast<std::time_t>(sendTime + 5 * 3600 + 30 * 60), "%Y-%m-%d %H:%M");
  ProgramRun run;
  {
    testing_support::EnvironmentScope zone("TZ", "IST-05:30");
    run = Faxbridge({"alter", id, "--time-to-send", local, "--kill-after", "1d2h30m", "--tries",
                     "7", "--priority", "200"});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "job " + id + ": altered\n");
  auto file = JobFileWith(id, "schedpri", "200");
  ASSERT_EQ(file["queue"], "sendq");
  EXPECT_EQ(file["tts"], std::to_string(sendTime));
  EXPECT_EQ(file["killtime"], std::to_string(sendTime + (26 * 60 + 30) * 60));
  EXPECT_EQ(file["maxtries"], "7");
  EXPECT_EQ(file["schedpri"], "200");
  // Submitted again, not left suspended.
  EXPECT_NE(file["state"], "1");
  // now: the server's now, before the two hours.
  run = Faxbridge({"alter", id, "--time-to-send", "now"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::stoll(server_.JobFile(id)["tts"].insert(0, "0")) >= sendTime &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  EXPECT_LT(std::stoll(server_.JobFile(id)["tts"].insert(0, "0")), sendTime);
  EXPECT_EQ(Faxbridge({"cancel", id, now}).status, 0);
}

// Each id is tried, whatever became of the ones before it; a value that is none is refused
// before the server is asked, naming its option.
TEST_F(ServerCommand, AlterGoesOnPastARefusalAndRefusesValuesThatAreNone) {
  const std::string first = SubmitOne("555-35-01", "First", {{"MAXTRIES", "3"}});
  const std::string second = SubmitOne("555-35-02", "Second", {{"MAXTRIES", "3"}});
  auto run = Faxbridge({"alter", "999999", first, "default", second, "--tries", "9"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "job " + first + ": altered\njob " + second + ": altered\n");
  for (const char* refused : {"job 999999", "not a job id: \"default\""})
    EXPECT_NE(run.err.find(refused), std::string::npos) << refused << "\n" << run.err;
  for (const std::string& id : {first, second})
    EXPECT_EQ(JobFileWith(id, "maxtries", "9")["maxtries"], "9");

  run = Faxbridge({"alter", "--json", "999999", first, "--priority", "100"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.rfind("{\"id\":\"999999\",\"altered\":false,\"error\":\"", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n{\"id\":\"" + first + "\",\"altered\":true}\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(JobFileWith(first, "schedpri", "100")["schedpri"], "100");

  struct Refused {
    std::vector<std::string> args;
    const char* named;
  };
  for (const Refused& c : {
           Refused{{}, "nothing to change"},
           Refused{{"--kill-after", "3x"}, "--kill-after"},
           Refused{{"--kill-after", "100d"}, "--kill-after"},
           Refused{{"--kill-after", "0m"}, "--kill-after"},
           Refused{{"--time-to-send", "2027-13-01 10:00"}, "--time-to-send"},
           Refused{{"--time-to-send", "2027-04-31 10:00"}, "--time-to-send"},
           Refused{{"--time-to-send", "tomorrow"}, "--time-to-send"},
           Refused{{"--tries", "0"}, "--tries"},
           Refused{{"--priority", "256"}, "--priority"},
       }) {
    std::vector<std::string> args = {"alter", first};
    args.insert(args.end(), c.args.begin(), c.args.end());
    run = Faxbridge(args);
    EXPECT_EQ(run.status, 2) << c.named << ": " << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
  EXPECT_EQ(server_.JobFile(first)["maxtries"], "9");
  EXPECT_EQ(Faxbridge({"cancel", first, second}).status, 0);
}

TEST_F(ServerCommand, InboxListsTheFaxAndFetchesItByteForByte) {
  const auto tiff = server_.Spool / "recvq" / "fax00000001.tif";
  if (!std::filesystem::exists(tiff)) GTEST_SKIP() << "no received fax (ghostscript missing)";
  auto run = Faxbridge({"inbox"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("fax00000001.tif"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("pages 2"), std::string::npos) << run.out;
  // Its old name lists the same (and is used below).
  EXPECT_EQ(Faxbridge({"received"}).out, run.out);
  // The date and the time it arrived, in local time.
  const std::time_t arrived = std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(std::filesystem::last_write_time(tiff)));
  char shown[32];
  std::strftime(shown, sizeof shown, " %Y-%m-%d %H:%M ", std::localtime(&arrived));
  EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in " << run.out;
  // In JSON, as ISO 8601 with the offset: in a zone 5 h 30 min ahead of UTC.
  {
    testing_support::EnvironmentScope zone("TZ", "IST-05:30");
    run = Faxbridge({"inbox", "--json"});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string iso =
      "\"time\":\"" + UtcText(arrived + 5 * 3600 + 30 * 60, "%Y-%m-%dT%H:%M:%S+05:30") + "\"";
  EXPECT_NE(run.out.find(iso), std::string::npos) << iso << " in " << run.out;
  const auto to = folder_ / "fetched.tif";
  run = Faxbridge({"received", "--fetch", "fax00000001.tif", "--to", to.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadFileBytes(to), testing_support::ReadFileBytes(tiff));

  // The pages as pictures: one PNG a page, of the page's proportions, with black on white.
  const auto png = folder_ / "fax.png";
  run = Faxbridge({"received", "--fetch", "fax00000001.tif", "--to", to.string(), "--force",
                   "--png", png.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* page : {"fax-1.png", "fax-2.png"}) {
    const std::string bytes = testing_support::ReadFileBytes(folder_ / page);
    ASSERT_GT(bytes.size(), 24u) << page;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << page;
    const auto big = [&](size_t at) {
      return (static_cast<unsigned char>(bytes[at]) << 24) |
             (static_cast<unsigned char>(bytes[at + 1]) << 16) |
             (static_cast<unsigned char>(bytes[at + 2]) << 8) |
             static_cast<unsigned char>(bytes[at + 3]);
    };
    const unsigned width = big(16), height = big(20);
    EXPECT_GT(width, 1000u) << page;
    // A letter or A4 page, however many lines an inch the fax has.
    EXPECT_NEAR(static_cast<double>(height) / width, 1.3, 0.15)
        << page << " " << width << "x" << height;
    EXPECT_NE(run.out.find(page), std::string::npos) << run.out;
  }
  run = Faxbridge({"received", "--png", png.string()});
  EXPECT_EQ(run.status, 2) << run.err;
}

// Without --hylafax, the server and user of FAXSERVER and FAXUSER, else of the settings file;
// the option over both.
TEST_F(ServerCommand, TheServerAndUserComeFromTheEnvironmentElseTheSettingsFile) {
  const std::string id = SubmitOne("555-62-01", "Named Once");
  std::filesystem::create_directories(folder_ / "faxbridge");
  std::ofstream(folder_ / "faxbridge" / "config")
      << "hylafax = " << server_.Address.ToString() << "\nuser = tester\n";
  const auto status = [&](std::vector<std::string> args) {
    return Plain(testing_support::RunProgram(FAXBRIDGE_EXE, args, folder_));
  };
  const std::string config = folder_.string();
  for (const char* from : {"environment", "settings file"}) {
    const bool environment = from == std::string("environment");
    const char* settings = environment ? "/nonexistent" : config.c_str();
    testing_support::EnvironmentScope home("XDG_CONFIG_HOME", settings);
    testing_support::EnvironmentScope appData("APPDATA", settings);  // on Windows
    const std::string address = server_.Address.ToString();
    testing_support::EnvironmentScope server("FAXSERVER", environment ? address.c_str() : nullptr);
    testing_support::EnvironmentScope user("FAXUSER", environment ? "tester" : nullptr);
    auto run = status({"status", "--no-header"});
    ASSERT_EQ(run.status, 0) << from << ": " << run.err;
    EXPECT_NE(run.out.find(id + " "), std::string::npos) << from << ": " << run.out;
    // --hylafax over both.
    run = status({"status", "--hylafax", "127.0.0.1:1"});
    EXPECT_EQ(run.status, 1) << from << ": " << run.err;
    EXPECT_NE(run.err.find("127.0.0.1:1"), std::string::npos) << run.err;
  }
}

// --to is made afresh: never written through a link planted at it, never over a file unless
// --force says so, and a file that cannot be made fails the run naming it.
TEST_F(ServerCommand, ReceivedWritesTheFetchedFaxOnlyWhereItMay) {
  namespace fs = std::filesystem;
  const auto tiff = server_.Spool / "recvq" / "fax00000001.tif";
  if (!fs::exists(tiff)) GTEST_SKIP() << "no received fax (ghostscript missing)";
  const std::string fax = testing_support::ReadFileBytes(tiff);
  const auto fetch = [&](const fs::path& to, bool force = false) {
    std::vector<std::string> args = {"received", "--fetch", "fax00000001.tif", "--to", to.string()};
    if (force) args.push_back("--force");
    return Faxbridge(args);
  };
  const auto write = [](const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  };

  const fs::path victim = folder_ / "victim";
  write(victim, "keep");
  const fs::path link = folder_ / "linked.tif";
  std::error_code noLinks;  // Wine makes none
  fs::create_symlink(victim, link, noLinks);
  if (!noLinks) {
    auto run = fetch(link);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(link.string() + ": the file exists already"), std::string::npos)
        << run.err;
    // With --force the link itself is replaced, its target left alone.
    run = fetch(link, true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(testing_support::ReadFileBytes(link), fax);
    EXPECT_EQ(testing_support::ReadFileBytes(victim), "keep");
  }

  const fs::path existing = folder_ / "existing.tif";
  write(existing, "older");
  auto run = fetch(existing);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(testing_support::ReadFileBytes(existing), "older");
  run = fetch(existing, true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadFileBytes(existing), fax);

  // A link planted where the new file is first made is passed over, its target kept.
  const fs::path fresh = folder_ / "fresh.tif";
  if (noLinks)
    write(fresh.string() + ".new", "another run's");
  else
    fs::create_symlink(victim, fresh.string() + ".new");
  run = fetch(fresh);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadFileBytes(fresh), fax);
  EXPECT_EQ(testing_support::ReadFileBytes(victim), "keep");

  const fs::path nowhere = folder_ / "no-such-folder" / "fax.tif";
  run = fetch(nowhere);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no-such-folder"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(folder_ / "no-such-folder"));
}

TEST_F(ServerCommand, AServerThatIsDownOrAWrongCallGiveTheirExitStatus) {
  server_.Address.Port = 1;
  auto run = Faxbridge({"status"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("127.0.0.1:1"), std::string::npos) << run.err;
  {
    // No server named anywhere.
    testing_support::EnvironmentScope home("XDG_CONFIG_HOME", folder_.string().c_str());
    testing_support::EnvironmentScope appData("APPDATA", folder_.string().c_str());
    testing_support::EnvironmentScope server("FAXSERVER", nullptr);
    const std::string settings = (folder_ / "faxbridge" / "config").string();
    run = Plain(testing_support::RunProgram(FAXBRIDGE_EXE, {"status"}, folder_));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--hylafax HOST[:PORT] or --outbox DIR is required (no server is "
                           "named in FAXSERVER or in " +
                           settings + ")"),
              std::string::npos)
        << run.err;
    run = Plain(testing_support::RunProgram(FAXBRIDGE_EXE, {"inbox"}, folder_));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(
        run.err.find("set FAXSERVER, or write \"hylafax = HOST[:PORT]\" in " + settings + "\n"),
        std::string::npos)
        << run.err;
  }
  run = Faxbridge({"received", "--fetch", "fax00000001.tif"});
  EXPECT_EQ(run.status, 2) << run.err;
}

// -v/--verbose shows the exchange on standard error, never the password: not the one sent, and
// not one the server echoes (hfaxd does, for a PASS it cannot parse).
TEST(ServerVerboseCommand, ShowsTheExchangeWithThePasswordMasked) {
  const auto server = testing_support::FindHylafaxServer(true);
  if (!server) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  const auto folder = server->Spool.parent_path() / "verbose-command";
  std::filesystem::create_directories(folder);
  struct Case {
    std::string password;
    int status;
    const char* replyToPass;
  };
  for (const Case& c :
       {Case{server->Password, 0, "<- 230 "},
        Case{"echoed " + server->Password, 1, "<- 500 (the rest of the reply, not shown)"}}) {
    std::ofstream(folder / "password.txt", std::ios::binary) << c.password << "\n";
    for (const char* command : {"status", "inbox"}) {
      const auto run = Plain(testing_support::RunProgram(
          FAXBRIDGE_EXE,
          {command, "--hylafax", server->Address.ToString(), "--user", server->User,
           "--password-file", (folder / "password.txt").string(), "-v"},
          folder));
      EXPECT_EQ(run.status, c.status) << run.err;
      for (const std::string& line :
           {std::string("faxbridge: <- 220 "), "faxbridge: -> USER " + server->User,
            std::string("faxbridge: -> PASS ****\n"), std::string("faxbridge: ") + c.replyToPass})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " in:\n" << run.err;
      EXPECT_EQ((run.out + run.err).find(server->Password), std::string::npos) << run.err;
    }
  }
  // Without it, no exchange.
  const auto run = Plain(testing_support::RunProgram(
      FAXBRIDGE_EXE,
      {"status", "--hylafax", server->Address.ToString(), "--user", server->User, "--password-file",
       (folder / "password.txt").string()},
      folder));
  EXPECT_EQ(run.err.find("-> USER"), std::string::npos) << run.err;
}

// Stands outside the fixture because it needs the server found with true, and logs in with that
// server's user and password.
TEST(ServerReceiveCommand, AnswerWithoutAModemIsRefusedWithTheServersWords) {
  const auto server = testing_support::FindHylafaxServer(true);
  if (!server) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  const auto folder = server->Spool.parent_path() / "receive-command";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is handed to the program.
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  };
  // One password file ends in a newline and the other does not; the program has to take the bare
  // password from both.
  const std::string password = write("password.txt", server->Password + "\n");
  const std::string admin = write("admin.txt", server->AdminPassword);
  // Stops short of the administrator's password, so each case below adds its own file or none.
  const std::vector<std::string> common = {"receive", "--hylafax",  server->Address.ToString(),
                                           "--user",  server->User, "--password-file",
                                           password,  "--modem",    "ttyS0"};
  auto args = common;
  args.insert(args.end(), {"--admin-password-file", admin});
  auto run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("Answer request failed"), std::string::npos) << run.err;
  // The administrator's password must not turn up in the error text, even when the request fails.
  EXPECT_EQ(run.err.find(server->AdminPassword), std::string::npos);
  // Without an administrator password: a usage error, nothing asked of the server.
  run = testing_support::RunProgram(FAXBRIDGE_EXE, common, folder);
  EXPECT_EQ(run.status, 2) << run.err;
  // A wrong one: the server refuses.
  args = common;
  // Status 1 with the server's word "administrative" tells this refusal from the usage error
  // above, which gives 2.
  args.insert(args.end(), {"--admin-password-file", write("wrong.txt", "wrong")});
  run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("administrative"), std::string::npos) << run.err;
}

// The password file as the user writes it: CR LF line ends are not part of the password; an
// empty one is a usage error before the server is asked; one that others may read is warned of.
TEST(ServerPasswordFile, IsReadAsTheUserMeantItAndKeptTheOwnersAlone) {
  const auto server = testing_support::FindHylafaxServer(true);
  if (!server) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  const auto folder = server->Spool.parent_path() / "password-file-command";
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const std::string& text,
                         std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write) {
    std::filesystem::remove(folder / name);
    std::ofstream(folder / name, std::ios::binary) << text;
    std::filesystem::permissions(folder / name, perms);
    return (folder / name).string();
  };
  const auto status = [&](const std::string& passwordFile) {
    return Plain(
        testing_support::RunProgram(FAXBRIDGE_EXE,
                                    {"status", "--hylafax", server->Address.ToString(), "--user",
                                     server->User, "--password-file", passwordFile},
                                    folder));
  };
  auto run = status(write("crlf.txt", server->Password + "\r\nsecond line\r\n"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // hfaxd echoes a PASS it cannot parse: never shown.
  for (const std::string& unparsable : {std::string("se cret"), std::string(1000, 'c')}) {
    run = status(write("unparsable.txt", unparsable + "\n"));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("password of " + server->User), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("ccc"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("se cret"), std::string::npos) << run.err;
  }

  for (const char* empty : {"", "\n", "\r\n", "\nthe password on line two\n"}) {
    run = status(write("empty.txt", empty));
    EXPECT_EQ(run.status, 2) << testing::PrintToString(empty) << run.err;
    EXPECT_NE(run.err.find("empty.txt"), std::string::npos) << run.err;
  }

#ifndef _WIN32
  const std::string open =
      write("open.txt", server->Password + "\n",
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::others_read);
  run = status(open);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: --password-file: others may read " + open), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("0604"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(server->Password), std::string::npos) << run.err;
#endif
}

}  // namespace
