// faxbridge serve where there is no DDE: it says so and serves nothing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <optional>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"

namespace {

using testing_support::Faxbridge;
using testing_support::TestFolder;

// Each test with a settings folder of its own ($XDG_CONFIG_HOME), empty unless it writes
// faxbridge/serve.ini there.
class ServeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1);
    std::filesystem::create_directories(folder_.Path() / "faxbridge");
  }
  void TearDown() override {
    if (old_)
      setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  std::string File() const { return (folder_.Path() / "faxbridge" / "serve.ini").string(); }
  TestFolder folder_;
  std::optional<std::string> old_;
};

TEST_F(ServeCommand, SaysItNeedsWindowsDdeAndExitsWithUsageStatus) {
  TestFolder folder;
  const std::vector<std::vector<std::string>> calls = {
      {"serve", "--outbox", "outbox"},
      {"serve", "--outbox", "outbox", "--hylafax", "127.0.0.1:1", "--log", "serve.log"}};
  for (const auto& args : calls) {
    const auto run = Faxbridge(args, folder.Path());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("needs Windows' DDE"), std::string::npos) << run.err;
    // Nothing is made: no outbox, no log.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "outbox"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "serve.log"));
  }
}

TEST_F(ServeCommand, NeedsAnOutbox) {
  TestFolder folder;
  const auto run = Faxbridge({"serve"}, folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--outbox"), std::string::npos) << run.err;
}

// The settings file of $XDG_CONFIG_HOME/faxbridge/serve.ini, which --settings shows and whose
// options the command line's win over; what it cannot take is a usage error naming its line.
TEST_F(ServeCommand, SettingsShowsTheFileAndWhatItSetsAndTheOptionsThatWin) {
  auto run = Faxbridge({"serve", "--settings"}, folder_.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "faxbridge serve: no settings file " + File() +
                         "; every setting comes from the command line\n");

  Write("# the office's\noutbox = /var/faxes\nhylafax = fax.example.com\nuser = sales\n");
  run = Faxbridge({"serve", "--settings", "--user", "bob"}, folder_.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "faxbridge serve: settings from " + File() +
                         "\noutbox = /var/faxes  (line 2)\nhylafax = fax.example.com  (line 3)\n"
                         "user = sales  (line 4; --user given wins)\n");
  // The outbox from the file: serve gets as far as the missing DDE.
  run = Faxbridge({"serve"}, folder_.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("needs Windows' DDE"), std::string::npos) << run.err;
}

TEST_F(ServeCommand, AnUnknownSettingIsAUsageErrorNamingTheFileAndLine) {
  Write("outbox = /var/faxes\n\npassword = secret\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"serve", "--settings"}, {"serve", "--outbox", "o"}}) {
    const auto run = Faxbridge(args, folder_.Path());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find(File() + ":3: unknown setting \"password\""), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
  }
}

// event-log is yes or no; --settings shows it like any other setting.
TEST_F(ServeCommand, TheEventLogSettingIsYesOrNo) {
  Write("outbox = /var/faxes\nevent-log = yes\n");
  auto run = Faxbridge({"serve", "--settings"}, folder_.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("event-log = yes  (line 2)\n"), std::string::npos) << run.out;
  Write("outbox = /var/faxes\n\nevent-log = sometimes\n");
  run = Faxbridge({"serve", "--settings"}, folder_.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(File() + ":3: event-log is yes or no, not \"sometimes\""),
            std::string::npos)
      << run.err;
}

// The Run key and the user's data protection are Windows': off Windows, each option is a usage
// error that says so.
TEST_F(ServeCommand, StartAtLogonAndAStoredPasswordAreOnlyOnWindows) {
  TestFolder folder;
  const std::vector<std::vector<std::string>> calls = {
      {"serve", "--outbox", "outbox", "--install-autostart"},
      {"serve", "--remove-autostart"},
      {"serve", "--set-password"}};
  for (const auto& args : calls) {
    const auto run = Faxbridge(args, folder.Path());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("only on Windows"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "outbox"));
  }
}

}  // namespace
