// A link planted at the outbox's partial file name is never followed: the job passes over that
// number, and what the link names stays as it was (or is never made).
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "Files.h"
#include "SimulatedWinFax.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support::transcript;

TEST(OutboxLinks, ALinkAtThePartialFileNameIsNotFollowed) {
  std::random_device random;
  const fs::path elsewhere =
      fs::temp_directory_path() / ("faxbridge-link-target-" + std::to_string(random()));
  fs::create_directories(elsewhere);
  struct Case {
    const char* name;
    bool targetExists;
  };
  for (const Case c : {Case{"a link to a file", true}, Case{"a dangling link", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path target = elsewhere / c.name;
    if (c.targetExists) std::ofstream(target, std::ios::binary) << "precious";
    testing_support::SimulatedWinFax winfax;
    winfax.Start();
    fs::create_directories(winfax.OutboxFolder());
    fs::create_symlink(target, winfax.OutboxFolder() / "job-0001.json.partial");

    testing_support::SendLeastJob();

    EXPECT_EQ(winfax.LastJobLine(), HandedOver(1, "job-0002.json"));
    if (c.targetExists)
      EXPECT_EQ(testing_support::ReadFileBytes(target), "precious");
    else
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::is_symlink(winfax.OutboxFolder() / "job-0001.json.partial"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(winfax.OutboxFolder() / "job-0001.json")));
    EXPECT_EQ(fs::symlink_status(winfax.OutboxFolder() / "job-0002.json").type(),
              fs::file_type::regular);
  }
  fs::remove_all(elsewhere);
}

}  // namespace
