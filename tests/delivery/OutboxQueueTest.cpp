// The outbox as the delivery loop's queue: pending jobs in their order with a tag each, and
// every attempt kept in the job's own file.
#include <delivery/OutboxQueue.h>

#include <delivery/HylafaxForwarder.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using delivery::AttemptOutcome;

// Applies one parsed recipient command whose first field is number and whose ninth is "Fax"; the
// eight commas leave the seven fields between them empty. The parse result is dereferenced
// unchecked, so number must not hold a quote or anything else that stops the command from parsing.
winfax::FaxJob OneRecipientJob(const std::string& number) {
  winfax::FaxJob job;
  const std::string text = "recipient(\"" + number + "\",,,,,,,,\"Fax\")";
  job.Apply(text, *winfax::ParseCommand(text));
  return job;
}

// Eleven stored jobs, so that the numbers reach two digits; the counts in the tests below start
// from these eleven.
class OutboxAsQueue : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random suffix keeps runs at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("faxbridge-queue-" + std::to_string(random()));
    winfax::Outbox outbox(folder_);
    for (int i = 1; i <= 11; ++i) outbox.Write(OneRecipientJob("555-" + std::to_string(i)));
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(OutboxAsQueue, PendingJobsComeByNumberEachWithATagOfItsOwnKeptInItsFile) {
  delivery::OutboxQueue queue(folder_);
  const auto pending = queue.PendingJobs();
  ASSERT_EQ(pending.size(), 11u);
  // Job n stands at index n - 1.
  EXPECT_EQ(pending[1], "job-0002.json");
  EXPECT_EQ(pending[10], "job-0011.json");
  const std::string tag = winfax::ReadStoredJob(folder_ / "job-0002.json").Delivery.Tag;
  // rfind from position 0 can match only there, which makes this a test of the prefix.
  EXPECT_EQ(tag.rfind("faxbridge-", 0), 0u) << tag;
  EXPECT_NE(tag.find("job-0002"), std::string::npos) << tag;
  EXPECT_NE(tag, winfax::ReadStoredJob(folder_ / "job-0003.json").Delivery.Tag);
  // Asked again, and by a server started anew, the tag stays.
  queue.PendingJobs();
  delivery::OutboxQueue again(folder_);
  again.PendingJobs();
  EXPECT_EQ(winfax::ReadStoredJob(folder_ / "job-0002.json").Delivery.Tag, tag);
}

// Past job-9999 the numbers have five digits and more, and still come in their order.
TEST_F(OutboxAsQueue, PendingJobsPastFourDigitsComeByNumber) {
  // Named out of order on purpose. Sorted as text, job-10000 would come before job-9999; by number
  // it comes after. With the fixture's eleven the four copies make fifteen.
  for (const char* name : {"job-100000.json", "job-10001.json", "job-9999.json", "job-10000.json"})
    fs::copy_file(folder_ / "job-0002.json", folder_ / name);
  delivery::OutboxQueue queue(folder_);
  const auto pending = queue.PendingJobs();
  ASSERT_EQ(pending.size(), 15u);
  const std::vector<std::string> last(pending.end() - 5, pending.end());
  EXPECT_EQ(last, (std::vector<std::string>{"job-0011.json", "job-9999.json", "job-10000.json",
                                            "job-10001.json", "job-100000.json"}));
}

TEST_F(OutboxAsQueue, EachAttemptIsKeptAndASettledJobIsPendingNoLonger) {
  delivery::OutboxQueue queue(folder_);
  queue.PendingJobs();
  // 20813 days after the clock's epoch is 2026-12-26 at midnight UTC, so the stored DeliveredAt
  // can be compared exactly.
  const auto when = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 20813);
  queue.RecordAttempt("job-0001.json", {AttemptOutcome::Result::Retry, "connection refused", {}},
                      when);
  queue.RecordAttempt("job-0001.json", {AttemptOutcome::Result::Delivered, "", {"17"}}, when);
  queue.RecordAttempt("job-0002.json", {AttemptOutcome::Result::Failed, "550 bad number", {}},
                      when);

  // The retry left the job open to the second attempt, which settled it: both stay in Attempts,
  // and State follows the later one.
  const auto one = winfax::ReadStoredJob(folder_ / "job-0001.json").Delivery;
  EXPECT_EQ(one.State, "delivered");
  EXPECT_EQ(one.JobIds, std::vector<std::string>{"17"});
  EXPECT_EQ(one.DeliveredAt, "2026-12-26T00:00:00Z");
  ASSERT_EQ(one.Attempts.size(), 2u);
  EXPECT_EQ(one.Attempts[0].Outcome, "retry");
  EXPECT_EQ(one.Attempts[0].Reason, "connection refused");
  const auto two = winfax::ReadStoredJob(folder_ / "job-0002.json").Delivery;
  EXPECT_EQ(two.State, "failed");
  EXPECT_EQ(two.Reason, "550 bad number");

  delivery::OutboxQueue fresh(folder_);  // as a server started anew sees it
  // The queue that recorded the attempts and one that knows only the files must agree: 11 - 2
  // settled = 9, beginning at job 3.
  for (delivery::OutboxQueue* q : {&queue, &fresh}) {
    const auto pending = q->PendingJobs();
    EXPECT_EQ(pending.size(), 9u);
    EXPECT_EQ(pending.front(), "job-0003.json");
  }
}

TEST_F(OutboxAsQueue, AFileThatIsNoJobIsPassedOverAndNamedOnce) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // queue reads the folder.
  std::ofstream(folder_ / "job-0012.json", std::ios::binary) << "{ torn";
  delivery::OutboxQueue queue(folder_);
  EXPECT_EQ(queue.PendingJobs().size(), 11u);
  const auto unreadable = queue.TakeUnreadable();
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_NE(unreadable[0].find("job-0012.json"), std::string::npos) << unreadable[0];
  // The torn file is still there on this second pass, yet it is not reported again.
  queue.PendingJobs();
  EXPECT_TRUE(queue.TakeUnreadable().empty());
}

TEST_F(OutboxAsQueue, AJobWhoseTagCannotBeStoredYetIsNotSentAndHoldsUpNoOther) {
  // Its rewrite's name taken by a folder that cannot be cleared: the tag cannot be stored.
  fs::create_directories(folder_ / "job-0003.json.rewrite" / "held");
  delivery::OutboxQueue queue(folder_);
  // The untagged job still counts as pending; it is Deliver that declines to send it.
  EXPECT_EQ(queue.PendingJobs().size(), 11u);
  EXPECT_TRUE(queue.Read("job-0003.json").Delivery.Tag.empty());
  EXPECT_FALSE(queue.Read("job-0004.json").Delivery.Tag.empty());

  // Not sent: the server (none listens on port 1) is not even asked.
  delivery::HylafaxForwarder forwarder(queue, {"127.0.0.1", 1}, {"tester", std::nullopt});
  const AttemptOutcome outcome = forwarder.Deliver("job-0003.json");
  EXPECT_EQ(outcome.Outcome, AttemptOutcome::Result::Retry);
  // Retry alone would not tell a missing tag from a failed connection; the reason does.
  EXPECT_NE(outcome.Reason.find("tag"), std::string::npos) << outcome.Reason;

  // With the name free again, the same queue object stores the tag on its next pass.
  fs::remove_all(folder_ / "job-0003.json.rewrite");
  queue.PendingJobs();
  EXPECT_FALSE(queue.Read("job-0003.json").Delivery.Tag.empty());
}

}  // namespace
