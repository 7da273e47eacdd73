// The command and the embedded winfaxsim's outbox: many sends into one outbox at once, and a job
// the outbox could not store.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Faxbridge;
using testing_support::TestFolder;

// Each run of the command, in a process of its own, stores its job under a number of its own.
TEST(SendCommandOutbox, ManySendsAtOnceIntoOneOutboxEachStoreTheirJob) {
  constexpr int kRuns = 24;
  TestFolder shared;
  const fs::path outbox = shared.Path() / "outbox";
  std::vector<std::unique_ptr<TestFolder>> folders;
  for (int i = 0; i < kRuns; ++i) folders.push_back(std::make_unique<TestFolder>());
  std::vector<testing_support::ProgramRun> runs(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      const fs::path folder = folders[i]->Path();
      runs[i] = Faxbridge(
          {"send", "--embedded", "--to", "555-" + std::to_string(1000 + i), "--transcript",
           (folder / "transcript.jsonl").string(), "--outbox", outbox.string()},
          folder);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(runs[i].status, 0) << i << ": " << runs[i].err;
  const std::vector<std::string> files = testing_support::FileNamesIn(outbox);
  EXPECT_EQ(files.size(), static_cast<size_t>(kRuns));
  std::set<std::string> numbers;
  for (const std::string& file : files) {
    EXPECT_EQ(fs::path(file).extension(), ".json") << file;
    const std::string text = testing_support::ReadFileBytes(outbox / file);
    const size_t at = text.find(": \"555-1");
    ASSERT_NE(at, std::string::npos) << file << ": " << text;
    EXPECT_EQ(text.substr(text.size() - 2), "}\n") << file;
    numbers.insert(text.substr(at + 3, 8));
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kRuns));
}

// A job the outbox could not store is a failed send: exit status 1 and a line naming the outbox.
TEST(SendCommandOutbox, AJobNotStoredFailsTheSendNamingTheOutbox) {
  TestFolder folder;
  const fs::path file = folder.Path() / "a-file";
  std::ofstream(file, std::ios::binary) << "precious";
  for (const fs::path& outbox : {file, file / "outbox"}) {
    SCOPED_TRACE(outbox.string());
    const auto run =
        Faxbridge({"send", "--embedded", "--to", "555-01-23", "--transcript",
                   (folder.Path() / "transcript.jsonl").string(), "--outbox", outbox.string()},
                  folder.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("faxbridge: the job was not stored in the outbox " + outbox.string()),
              std::string::npos)
        << run.err;
    EXPECT_EQ(testing_support::ReadFileBytes(file), "precious");
  }
}

}  // namespace
