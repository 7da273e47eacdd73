// faxbridge serve --install-autostart and --remove-autostart under Wine: the entry of the user's
// Run key, read back with reg query and started as Windows starts it at logon; and the settings
// of %APPDATA%\faxbridge\serve.ini it then serves with.
// winsock2.h before windows.h, as RunProgram.h has them.
#include <winsock2.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RunProgram.h"
#include "ScratchFolder.h"
#include "ServeProcess.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::ServeProcess;

constexpr const char* kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

ProgramRun Faxbridge(const std::vector<std::string>& args, const fs::path& folder) {
  return RunProgram(FAXBRIDGE_EXE, args, folder);
}

// The entry's command line as `reg query` shows it; empty when there is none.
std::string EntryShown(const fs::path& folder) {
  const ProgramRun run = RunProgram("reg", {"query", kRunKey, "/v", "faxbridge serve"}, folder);
  if (run.status != 0) return "";
  const std::string marker = "REG_SZ";
  const auto at = run.out.find(marker);
  if (at == std::string::npos) return "";
  std::string line = run.out.substr(at + marker.size());
  line.erase(0, line.find_first_not_of(" \t"));
  line.erase(line.find_last_not_of("\r\n ") + 1);
  return line;
}

std::string Windows(const fs::path& path) { return fs::absolute(path).string(); }

class ServeAutostart : public ::testing::Test {
 protected:
  void SetUp() override { Faxbridge({"serve", "--remove-autostart"}, folder_.Path()); }
  void TearDown() override { Faxbridge({"serve", "--remove-autostart"}, folder_.Path()); }
  testing_support::ScratchFolder folder_{"serve autostart"};
};

// The entry runs this program, quoted, with the options given, their paths made full (the entry
// does not start in this folder), and without --install-autostart; --remove-autostart takes it
// away again, and says so when there was none.
TEST_F(ServeAutostart, TheEntryHoldsTheQuotedProgramAndTheOptionsWithFullPaths) {
  const fs::path cwd = fs::current_path();  // the command's too
  const ProgramRun install = Faxbridge({"serve", "--outbox", "the outbox", "--install-autostart",
                                        "--log=serve log.txt", "--hylafax", "127.0.0.1:4559"},
                                       folder_.Path());
  EXPECT_EQ(install.status, 0) << install.err;
  EXPECT_TRUE(Holds(install.out, "started at each logon")) << install.out;
  const std::string program = fs::path(FAXBRIDGE_EXE).make_preferred().string();
  EXPECT_EQ(EntryShown(folder_.Path()),
            "\"" + program + "\" serve --outbox \"" + Windows(cwd / "the outbox") +
                "\" \"--log=" + Windows(cwd / "serve log.txt") + "\" --hylafax 127.0.0.1:4559");
  EXPECT_FALSE(fs::exists(cwd / "the outbox")) << "serve served instead of installing";

  const ProgramRun remove = Faxbridge({"serve", "--remove-autostart"}, folder_.Path());
  EXPECT_EQ(remove.status, 0) << remove.err;
  EXPECT_TRUE(Holds(remove.out, "no longer started at logon")) << remove.out;
  EXPECT_EQ(EntryShown(folder_.Path()), "");
  const ProgramRun again = Faxbridge({"serve", "--remove-autostart"}, folder_.Path());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Holds(again.out, "nothing removed")) << again.out;
}

// What the entry cannot work with is a usage error now, not a failure at logon; nothing is
// written.
TEST_F(ServeAutostart, BadOptionsWriteNoEntry) {
  const std::vector<std::vector<std::string>> calls = {
      {"serve", "--install-autostart"},
      {"serve", "--install-autostart", "--outbox", "o", "--hylafax", ":::"},
      {"serve", "--install-autostart", "--remove-autostart", "--outbox", "o"}};
  for (const auto& args : calls) {
    const ProgramRun run = Faxbridge(args, folder_.Path());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args) << run.err;
    EXPECT_EQ(EntryShown(folder_.Path()), "") << testing::PrintToString(args);
  }
}

// Started as the entry says, serve serves the outbox; started so a second time while it runs,
// it says another serve has the outbox and ends, and the first goes on.
TEST_F(ServeAutostart, TheEntryStartsServeAndASecondStartBringsItsWindowForward) {
  const fs::path log = folder_.Path() / "serve.log";
  const fs::path outbox = folder_.Path() / "outbox";
  const ProgramRun install = Faxbridge(
      {"serve", "--outbox", outbox.string(), "--log", log.string(), "--install-autostart"},
      folder_.Path());
  ASSERT_EQ(install.status, 0) << install.err;
  const std::string entry = EntryShown(folder_.Path());
  ASSERT_FALSE(entry.empty());

  ServeProcess first(entry, log, folder_.Path() / "first.err");
  ASSERT_TRUE(first.Serving()) << first.Err();
  EXPECT_TRUE(Holds(first.Log(), "the outbox " + Windows(outbox))) << first.Log();
  ServeProcess second(entry, log, folder_.Path() / "second.err");
  EXPECT_FALSE(second.Serving());
  EXPECT_EQ(second.Wait(30000), 0);
  EXPECT_TRUE(Holds(second.Err(), "another faxbridge serve is running on the outbox " +
                                      Windows(outbox) + "; its window is brought forward"))
      << second.Err();
  EXPECT_EQ(first.Stop(), 0) << first.Err();
}

// The settings file of an APPDATA of the test's own, which the programs it starts inherit.
class ServeSettings : public ServeAutostart {
 protected:
  void SetUp() override {
    ServeAutostart::SetUp();
    const DWORD n = GetEnvironmentVariableA("APPDATA", nullptr, 0);
    if (n > 0) {
      old_.resize(n);
      old_.resize(GetEnvironmentVariableA("APPDATA", old_.data(), n));
    }
    fs::create_directories(appdata_ / "faxbridge");
    SetEnvironmentVariableA("APPDATA", appdata_.string().c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("APPDATA", old_.empty() ? nullptr : old_.c_str());
    ServeAutostart::TearDown();
  }
  fs::path appdata_ = folder_.Path() / "appdata";
  fs::path file_ = appdata_ / "faxbridge" / "serve.ini";
  std::string old_;
};

// An entry of `serve` alone serves with the settings; an option given wins over its setting.
TEST_F(ServeSettings, ServeServesWithTheSettingsAndTheOptionsGivenWin) {
  const fs::path fromFile = folder_.Path() / "outbox from the file";
  const fs::path given = folder_.Path() / "outbox given";
  const fs::path log = folder_.Path() / "serve.log";
  std::ofstream(file_) << "; serve at logon\noutbox = " << Windows(fromFile) << "\nlog = \""
                       << Windows(log) << "\"\n";
  const ProgramRun shown = Faxbridge({"serve", "--settings"}, folder_.Path());
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_TRUE(Holds(shown.out, "settings from " + Windows(file_))) << shown.out;
  EXPECT_TRUE(Holds(shown.out, "outbox = " + Windows(fromFile) + "  (line 2)")) << shown.out;

  ASSERT_EQ(Faxbridge({"serve", "--install-autostart"}, folder_.Path()).status, 0);
  const std::string entry = EntryShown(folder_.Path());
  EXPECT_EQ(entry, "\"" + fs::path(FAXBRIDGE_EXE).make_preferred().string() + "\" serve");
  {
    ServeProcess serve(entry, log, folder_.Path() / "entry.err");
    ASSERT_TRUE(serve.Serving()) << serve.Err();
    EXPECT_TRUE(Holds(serve.Log(), "the outbox " + Windows(fromFile) + ",")) << serve.Log();
    EXPECT_EQ(serve.Stop(), 0) << serve.Err();
  }
  ServeProcess serve(entry + " --outbox \"" + Windows(given) + "\"", log,
                     folder_.Path() / "given.err");
  ASSERT_TRUE(serve.Serving()) << serve.Err();
  EXPECT_TRUE(Holds(serve.Log(), "the outbox " + Windows(given) + ",")) << serve.Log();
  EXPECT_EQ(serve.Stop(), 0) << serve.Err();
}

// What the file cannot take stops serve before it serves, naming the file and line.
TEST_F(ServeSettings, AnUnknownSettingStopsServeNamingTheFileAndLine) {
  std::ofstream(file_) << "outbox = C:\\faxes\nfax-server = fax.example.com\n";
  const ProgramRun run = Faxbridge({"serve"}, folder_.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Holds(run.err, Windows(file_) + ":2: unknown setting \"fax-server\"")) << run.err;
}

}  // namespace
