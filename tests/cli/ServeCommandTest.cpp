// faxbridge serve where there is no DDE: it says so and serves nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"

namespace {

using testing_support::Faxbridge;
using testing_support::TestFolder;

TEST(ServeCommand, SaysItNeedsWindowsDdeAndExitsWithUsageStatus) {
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

TEST(ServeCommand, NeedsAnOutbox) {
  TestFolder folder;
  const auto run = Faxbridge({"serve"}, folder.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--outbox"), std::string::npos) << run.err;
}

// The Run key is Windows': off Windows, either option is a usage error that says so.
TEST(ServeCommand, StartAtLogonIsOnlyOnWindows) {
  TestFolder folder;
  const std::vector<std::vector<std::string>> calls = {
      {"serve", "--outbox", "outbox", "--install-autostart"}, {"serve", "--remove-autostart"}};
  for (const auto& args : calls) {
    const auto run = Faxbridge(args, folder.Path());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("only on Windows"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "outbox"));
  }
}

}  // namespace
