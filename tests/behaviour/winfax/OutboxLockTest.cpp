// The outbox's lock: one server to a folder at a time, free again once its holder lets go.
#include <winfax/OutboxLock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(OutboxLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  std::random_device random;
  // A random name keeps runs apart, and neither level of the path exists yet, so taking the lock
  // has to create both.
  const fs::path folder =
      fs::temp_directory_path() / ("faxbridge-lock-" + std::to_string(random())) / "outbox";
  // Held in an optional so that the lock can be let go by reset() in mid-test.
  std::optional<winfax::OutboxLock> first(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  try {
    winfax::OutboxLock second(folder);
    ADD_FAILURE() << "a second lock on one outbox was taken";
  } catch (const winfax::OutboxInUseError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the outbox " + folder.string() + " is in use by another server");
  }
  first.reset();
  // This lock ends with its own statement, so it is released before the folder is removed.
  EXPECT_NO_THROW(winfax::OutboxLock again(folder));
  fs::remove_all(folder.parent_path());
}

TEST(OutboxLock, AFolderThatCannotBeMadeIsNamed) {
  std::random_device random;
  const fs::path file = fs::temp_directory_path() / ("faxbridge-lock-" + std::to_string(random()));
  { std::ofstream(file) << "not a folder"; }
  try {
    // A path below a regular file cannot become a directory whatever the user's rights, so the
    // failure doesn't depend on permissions.
    winfax::OutboxLock lock(file / "outbox");
    ADD_FAILURE() << "an outbox under a file was locked";
  } catch (const winfax::OutboxError& error) {
    EXPECT_NE(std::string(error.what()).find((file / "outbox").string()), std::string::npos)
        << error.what();
  }
  fs::remove(file);
}

}  // namespace
