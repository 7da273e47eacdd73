// The command and the outbox: many sends into one outbox at once, a job the outbox could not
// store, and status --outbox reading what became of each job.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <winfax/StoredJob.h>

#include "CommandPeer.h"
#include "CommandRuns.h"
#include "OldJobKeys.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Faxbridge;
using testing_support::TestFolder;

// Each run of the command, in a process of its own, stores its job under a number of its own.
TEST(SendCommandOutbox, ManySendsAtOnceIntoOneOutboxEachStoreTheirJob) {
  // The numbers run from 555-1000 to 555-1023, all eight characters long, which the fixed-length
  // cut from each job file below relies on.
  constexpr int kRuns = 24;
  TestFolder shared;
  const fs::path outbox = shared.Path() / "outbox";
  std::vector<std::unique_ptr<TestFolder>> folders;
  for (int i = 0; i < kRuns; ++i) folders.push_back(std::make_unique<TestFolder>());
  // Sized before the first thread starts, so that each thread writes an element of its own and the
  // vector never moves them; no lock is needed.
  std::vector<testing_support::ProgramRun> runs(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    // The index is copied because the loop goes on changing it; the rest is taken by reference and
    // outlives the threads, which are joined below.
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
    // The match begins at the colon, so the number starts three characters on, after the colon,
    // the space and the quote.
    const size_t at = text.find(": \"555-1");
    ASSERT_NE(at, std::string::npos) << file << ": " << text;
    EXPECT_EQ(text.substr(text.size() - 2), "}\n") << file;
    numbers.insert(text.substr(at + 3, 8));
  }
  // The set drops duplicates, so as many numbers as runs means that no job took the place of
  // another.
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kRuns));
}

// A job the outbox could not store is a failed send: exit status 1 and a line naming the outbox.
TEST(SendCommandOutbox, AJobNotStoredFailsTheSendNamingTheOutbox) {
  TestFolder folder;
  const fs::path file = folder.Path() / "a-file";
  std::ofstream(file, std::ios::binary) << "precious";
  // A file where the outbox should be, then a folder below that file: neither can serve as a
  // folder, so storing the job has to fail.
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
    // The file in the way keeps its bytes: a failed store must not overwrite it.
    EXPECT_EQ(testing_support::ReadFileBytes(file), "precious");
  }
}

}  // namespace

namespace {

// status --outbox: each job file's state as a store-and-forward server keeps it.
TEST(StatusCommandOutbox, ShowsEachJobsStateAndNamesAFileThatIsNoJob) {
  TestFolder folder;
  const fs::path outbox = folder.Path() / "outbox";
  // Three sends one after another give job-0001 to job-0003 in the order of these numbers, which
  // the rewrites below count on.
  for (const char* number : {"555-01-23", "555-04-56", "555-07-89"})
    ASSERT_EQ(Faxbridge({"send", "--embedded", "--to", number, "--transcript",
                         (folder.Path() / "t.jsonl").string(), "--outbox", outbox.string()},
                        folder.Path())
                  .status,
              0);
  // The job is read, changed and written back whole, so that what the send stored, such as the fax
  // number, is still there for the listing.
  auto delivered = winfax::ReadStoredJob(outbox / "job-0001.json");
  delivered.Delivery.State = "delivered";
  delivered.Delivery.JobIds = {"17"};
  delivered.Delivery.DeliveredAt = "2026-12-26T02:00:00Z";
  winfax::RewriteStoredJob(outbox / "job-0001.json", delivered);
  auto failed = winfax::ReadStoredJob(outbox / "job-0002.json");
  failed.Delivery.State = "failed";
  failed.Delivery.Reason = "550 no such number";
  winfax::RewriteStoredJob(outbox / "job-0002.json", failed);
  auto pending = winfax::ReadStoredJob(outbox / "job-0003.json");
  // The state is left as the send stored it; the listing is expected to call it pending and to
  // give the count of attempts with the last one's reason.
  pending.Delivery.Attempts = {{"2026-12-26T02:00:00Z", "retry", "connection refused", {}}};
  winfax::RewriteStoredJob(outbox / "job-0003.json", pending);
  std::ofstream(outbox / "job-0004.json", std::ios::binary) << "{ torn";

  const auto run = Faxbridge({"status", "--outbox", outbox.string()}, folder.Path());
  // One unreadable file makes the exit status 1, yet the three good jobs are still listed; the
  // complaint goes to the error output.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "job-0001.json  delivered 2026-12-26T02:00:00Z  555-01-23  server jobs 17\n"
            "job-0002.json  failed  555-04-56  550 no such number\n"
            "job-0003.json  pending  555-07-89  1 attempt(s), last: connection refused\n");
  EXPECT_NE(run.err.find("job-0004.json: not a job file"), std::string::npos) << run.err;

  // With neither source named there is nothing to read: a usage error, status 2, and not the 1 of
  // a bad job file.
  const auto none = Faxbridge({"status"}, folder.Path());
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("--hylafax HOST[:PORT] or --outbox DIR is required"), std::string::npos)
      << none.err;
}

// A job file stored before the keys were snake_case is shown as the new ones are.
TEST(StatusCommandOutbox, ReadsAJobFileStoredWithTheOldKeys) {
  TestFolder folder;
  const fs::path outbox = folder.Path() / "outbox";
  ASSERT_EQ(Faxbridge({"send", "--embedded", "--to", "555-01-23", "--transcript",
                       (folder.Path() / "t.jsonl").string(), "--outbox", outbox.string()},
                      folder.Path())
                .status,
            0);
  auto stored = winfax::ReadStoredJob(outbox / "job-0001.json");
  stored.Delivery.State = "delivered";
  stored.Delivery.JobIds = {"17", "18"};
  stored.Delivery.DeliveredAt = "2026-12-26T02:00:00Z";
  // Written directly as text, since the file has to reach the disk with the old keys that
  // WithOldKeys gives it.
  std::ofstream(outbox / "job-0001.json", std::ios::binary)
      << testing_support::WithOldKeys(winfax::ToJson(stored));

  const auto run = Faxbridge({"status", "--outbox", outbox.string()}, folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "job-0001.json  delivered 2026-12-26T02:00:00Z  555-01-23  server jobs 17, 18\n");
  // The JSON listing names the fields by the new keys although the file holds the old ones.
  const auto json = Faxbridge({"status", "--outbox", outbox.string(), "--json"}, folder.Path());
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"job_ids\":[\"17\",\"18\"],\"delivered_at\":\"2026-12-26T02:00:00Z\""),
            std::string::npos)
      << json.out;
}

}  // namespace
