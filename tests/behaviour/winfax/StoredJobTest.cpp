// A job file with its delivery state: written, read back through the protocol core, rewritten
// in one step, and refused with its name when it is not a job file.
#include <winfax/StoredJob.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "OldJobKeys.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, made in SetUp and removed with its contents in TearDown.
// File only builds a path; Write puts raw bytes there without going through the library, so a test
// can plant a file that the library itself would not write.
class StoredJobFile : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("faxbridge-stored-" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path File(const char* name) const { return folder_ / name; }
  void Write(const fs::path& file, const std::string& bytes) const {
    // Binary mode keeps CR LF and bytes from 0x80 as given. The stream is a temporary, so the file
    // is closed by the end of the statement and can be read at once.
    std::ofstream(file, std::ios::binary) << bytes;
  }

  fs::path folder_;
};

// Builds the job from command texts through ParseCommand and Apply, so its stored commands and its
// parsed fields agree. The texts carry what quoting must preserve: quotes, backslashes, CR LF, a
// tab and the byte 0xC4. The closing SendFaxUI is what makes coverPageOnly true.
winfax::FaxJob SampleJob() {
  winfax::FaxJob job;
  for (const char* text :
       {"recipient(\"555-01-23\",\"18:30\",,\"Sales \xC4 "
        "Desk\",\"Example\",\"Q\",,\"D-7\",\"Fax\")",
        "recipient(\"555-04-56\",,,,,,,,\"BFT\")", "attach(\"C:\\\\fig.ps\")",
        "resolution(\"HIGH\")", "setcoverpage(\"cover.cvp\")", "fillcoverpage(\"a\r\nb\tc\r\n\")",
        "showsendscreen(\"0\")", "SendFaxUI"}) {
    auto command = winfax::ParseCommand(text);
    // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
    // failure here; the check below keeps an empty optional from being dereferenced.
    EXPECT_TRUE(command) << text;
    if (command) job.Apply(text, std::move(*command));
  }
  return job;
}

TEST_F(StoredJobFile, ReadsBackTheJobAndEveryAttempt) {
  winfax::StoredJob stored{SampleJob(), {}};
  stored.Delivery.State = "delivered";
  stored.Delivery.Tag = "fb-\"tag\"-\xE9";
  stored.Delivery.JobIds = {"17", "18"};
  stored.Delivery.DeliveredAt = "2026-12-26T01:15:00Z";
  // The two attempts complement each other: the retry has a reason and no job ids, the delivery
  // has job ids and no reason.
  stored.Delivery.Attempts = {{"2026-12-26T01:14:00Z", "retry", "connection refused", {}},
                              {"2026-12-26T01:15:00Z", "delivered", "", {"17", "18"}}};
  const fs::path file = File("job-0001.json");
  winfax::RewriteStoredJob(file, stored);
  EXPECT_FALSE(fs::exists(File("job-0001.json.rewrite")));

  const winfax::StoredJob read = winfax::ReadStoredJob(file);
  EXPECT_EQ(read.Job.ToJson(), stored.Job.ToJson());
  // Equal JSON alone would not show a field that ToJson leaves out, so some fields are also
  // checked directly below.
  EXPECT_EQ(winfax::ToJson(read), winfax::ToJson(stored));
  ASSERT_EQ(read.Delivery.Attempts.size(), 2u);
  EXPECT_EQ(read.Delivery.Attempts[0].Reason, "connection refused");
  EXPECT_EQ(read.Delivery.Tag, stored.Delivery.Tag);
  EXPECT_EQ(read.Job.recipients.size(), 2u);
  EXPECT_TRUE(read.Job.coverPageOnly);
}

// The keys are snake_case, as the other job files have them; a file stored with the old
// camelCase keys reads the same, and is written back in the new form.
TEST_F(StoredJobFile, AFileWithTheOldKeysReadsTheSameAndIsRewrittenSnakeCase) {
  winfax::StoredJob stored{SampleJob(), {}};
  stored.Delivery.State = "delivered";
  stored.Delivery.JobIds = {"17", "18"};
  stored.Delivery.DeliveredAt = "2026-12-26T01:15:00Z";
  stored.Delivery.Attempts = {{"2026-12-26T01:15:00Z", "delivered", "", {"17", "18"}}};
  const std::string json = winfax::ToJson(stored);
  for (const char* key : {"\"fax_no\": ", "\"billing_code\": ", "\"cover_page_text\": ",
                          "\"cover_page_only\": ", "\"job_ids\": ", "\"delivered_at\": "})
    EXPECT_NE(json.find(key), std::string::npos) << key;
  const std::string old = testing_support::WithOldKeys(json);
  // Shows that the keys really were changed; otherwise the test could pass by reading the new form
  // twice.
  for (const char* key :
       {"\"faxNo\": ", "\"coverPageOnly\": ", "\"jobIds\": ", "\"deliveredAt\": "})
    EXPECT_NE(old.find(key), std::string::npos) << key;

  const fs::path file = File("job-0001.json");
  Write(file, old);
  winfax::StoredJob read = winfax::ReadStoredJob(file);
  EXPECT_EQ(read.Delivery.JobIds, stored.Delivery.JobIds);
  EXPECT_EQ(read.Delivery.DeliveredAt, stored.Delivery.DeliveredAt);
  ASSERT_EQ(read.Delivery.Attempts.size(), 1u);
  EXPECT_EQ(read.Delivery.Attempts[0].JobIds, stored.Delivery.Attempts[0].JobIds);
  EXPECT_EQ(winfax::ToJson(read), json);
  winfax::RewriteStoredJob(file, read);
  std::ifstream in(file, std::ios::binary);
  const std::string rewritten((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(rewritten, json);
}

TEST_F(StoredJobFile, AJobWrittenWithoutAStateIsPending) {
  winfax::Outbox outbox(folder_);
  // Write is given the job alone, with no delivery state to store.
  const std::string name = outbox.Write(SampleJob());
  const winfax::StoredJob read = winfax::ReadStoredJob(folder_ / name);
  EXPECT_EQ(read.Delivery.State, "pending");
  EXPECT_TRUE(read.Delivery.Tag.empty());
  EXPECT_TRUE(read.Delivery.Attempts.empty());
  EXPECT_EQ(read.Job.ToJson(), SampleJob().ToJson());
}

TEST_F(StoredJobFile, RewritingReplacesTheFileWhole) {
  winfax::StoredJob stored{SampleJob(), {}};
  const fs::path file = File("job-0001.json");
  winfax::RewriteStoredJob(file, stored);
  // A leftover under the name used for rewriting must neither stop the next rewrite nor survive
  // it.
  Write(File("job-0001.json.rewrite"), "left by a server that died");
  stored.Delivery.State = "failed";
  stored.Delivery.Reason = "550 no such number";
  winfax::RewriteStoredJob(file, stored);
  EXPECT_EQ(winfax::ReadStoredJob(file).Delivery.Reason, "550 no such number");
  EXPECT_FALSE(fs::exists(File("job-0001.json.rewrite")));
}

TEST_F(StoredJobFile, ARewriteWaitsForAReaderThatHoldsTheFileOpen) {
  winfax::StoredJob stored{SampleJob(), {}};
  const fs::path file = File("job-0001.json");
  winfax::RewriteStoredJob(file, stored);
  auto reader = std::make_unique<std::ifstream>(file, std::ios::binary);
  ASSERT_TRUE(reader->is_open());
  // On Windows an open reader can keep the file from being replaced, so the rewrite has to outlast
  // the 300 ms until the stream is closed. The thread uses the local reader by reference and must
  // be joined before the test returns.
  std::thread done([&reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reader.reset();
  });
  stored.Delivery.State = "delivered";
  EXPECT_NO_THROW(winfax::RewriteStoredJob(file, stored));
  done.join();
  EXPECT_EQ(winfax::ReadStoredJob(file).Delivery.State, "delivered");
}

TEST_F(StoredJobFile, WhatIsNoJobFileIsRefusedNamingTheFile) {
  const struct {
    const char* what;
    const char* bytes;
    const char* says;
  } cases[] = {
      {"not JSON", "{\"commands\": [", "not a job file"},
      {"more after the object", "{\"commands\": []} x", "more after the value"},
      {"no object", "[]", "no object"},
      {"a command not WinFax's", "{\"commands\": [\"format(c:)\"]}", "not WinFax's: format(c:)"},
      {"an unknown state", "{\"commands\": [], \"delivery\": {\"state\": \"lost\"}}",
       "unknown delivery state: lost"},
      {"a character beyond a byte", "{\"commands\": [\"\\u0141\"]}", "beyond U+00FF"},
      {"nested too deeply",
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
       "nested too deeply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = File("job-0009.json");
    Write(file, c.bytes);
    try {
      winfax::ReadStoredJob(file);
      // Reached only if the bad file was accepted; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << "read";
    } catch (const winfax::OutboxError& error) {
      const std::string message = error.what();
      // Searching backwards from position 0 can match only at the start, so the message must begin
      // with the file's path.
      EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
  // A file that is absent gives the same exception type as one with bad contents, so one handler
  // covers both.
  EXPECT_THROW(winfax::ReadStoredJob(File("absent.json")), winfax::OutboxError);
}

}  // namespace
