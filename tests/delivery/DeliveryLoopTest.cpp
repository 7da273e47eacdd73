// The store-and-forward loop against a scripted queue and forwarder: what is recorded, retried,
// given up and left pending.
#include <delivery/DeliveryLoop.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using delivery::AttemptOutcome;
using Result = AttemptOutcome::Result;
using namespace std::chrono_literals;

// One RecordAttempt call as a test compares it: the ids and notes of the outcome and the time of
// the attempt are dropped, so the tests check ids and notes through the log.
struct Recorded {
  std::string job;
  Result outcome;
  std::string reason;
};

// One mutex guards both lists, because a test adds jobs and reads attempts while the started loop
// lists and records. The getters return copies, which stay valid after the lock is released.
class ScriptedQueue : public delivery::JobQueue {
 public:
  void Add(const std::string& job) {
    std::lock_guard lock(mutex_);
    pending_.push_back(job);
  }
  std::vector<std::string> PendingJobs() override {
    std::lock_guard lock(mutex_);
    return pending_;
  }
  void RecordAttempt(const std::string& job, const AttemptOutcome& outcome,
                     std::chrono::system_clock::time_point) override {
    std::lock_guard lock(mutex_);
    attempts_.push_back({job, outcome.Outcome, outcome.Reason});
    // Only Retry leaves the job pending. Delivered and Failed both take it out, so a job failed
    // for good is no longer listed on the next pass.
    if (outcome.Outcome != Result::Retry) std::erase(pending_, job);
    changed_.notify_all();
  }
  // Waits, at most a generous while, until the given number of attempts is recorded.
  std::vector<Recorded> WaitForAttempts(size_t count) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so attempts already recorded return at once. On a
    // timeout the shorter list is returned, and the caller's size check fails instead of the test
    // hanging.
    changed_.wait_for(lock, 20s, [&] { return attempts_.size() >= count; });
    return attempts_;
  }
  // Does not wait. Read after Stop() to show that no attempt followed the awaited ones.
  std::vector<Recorded> Attempts() {
    std::lock_guard lock(mutex_);
    return attempts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> pending_;
  std::vector<Recorded> attempts_;
};

// Answers each job's attempts from its script, then the last answer again.
class ScriptedForwarder : public delivery::Forwarder {
 public:
  // Replaces any earlier script of the job. The answers must not be empty, since Deliver reads the
  // front one unchecked.
  void Script(const std::string& job, std::deque<AttemptOutcome> answers) {
    std::lock_guard lock(mutex_);
    scripts_[job] = std::move(answers);
  }
  AttemptOutcome Deliver(const std::string& job) override {
    std::lock_guard lock(mutex_);
    // A job without a script makes at() throw std::out_of_range, so its script has to be there
    // before the loop tries it.
    auto& answers = scripts_.at(job);
    AttemptOutcome answer = answers.front();
    // The last answer is never popped: with {Retry, Delivered} the first call gives Retry, and the
    // second and later ones give Delivered.
    if (answers.size() > 1) answers.pop_front();
    // The reason "throw" is a marker: the answer is raised as an exception. It has already been
    // popped if others follow, so the next attempt gets the next answer.
    if (answer.Reason == "throw") throw std::runtime_error("the socket broke");
    return answer;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<AttemptOutcome>> scripts_;
};

AttemptOutcome Delivered(std::string id) { return {Result::Delivered, "", {std::move(id)}}; }
AttemptOutcome Retry(std::string why) { return {Result::Retry, std::move(why), {}}; }
AttemptOutcome Failed(std::string why) { return {Result::Failed, std::move(why), {}}; }

// Pauses of 1, 2, 4 and then 8 ms, so tests that go through retries end quickly.
const delivery::RetryPolicy kQuick{1ms, 8ms};

struct Loop {
  ScriptedQueue queue;
  ScriptedForwarder forwarder;
  std::mutex log_mutex;
  std::vector<std::string> log;
  // Declared last, so it is built after the queue, forwarder, mutex and log it refers to, and
  // destroyed before them.
  delivery::DeliveryLoop loop{queue, forwarder,
                              [this](const std::string& line) {
                                std::lock_guard lock(log_mutex);
                                log.push_back(line);
                              },
                              kQuick};
};

TEST(DeliveryLoop, PausesDoubleFromTheFirstUpToTheLongest) {
  const delivery::RetryPolicy policy;  // 1 s up to a minute
  // The sixth pause is 1 s doubled five times, 32 s; the seventh would be 64 s and is held at 60
  // s. 1000 attempts show that the doubling does not overflow.
  const std::pair<unsigned, std::chrono::milliseconds> cases[] = {
      {1, 1s}, {2, 2s}, {3, 4s}, {6, 32s}, {7, 60s}, {8, 60s}, {1000, 60s}};
  for (const auto& [attempts, pause] : cases)
    EXPECT_EQ(delivery::PauseAfter(attempts, policy), pause) << attempts << " attempts";
}

TEST(DeliveryLoop, RetriesAPassingFailureUntilDeliveredAndLogsEachStep) {
  Loop l;
  l.queue.Add("job-0001.json");
  l.forwarder.Script("job-0001.json",
                     {Retry("connection refused"), Retry("timed out"), Delivered("17")});
  l.loop.Start();
  const auto attempts = l.queue.WaitForAttempts(3);
  // The log is read without its mutex, so the loop is stopped first; waiting for the attempts
  // alone does not show that their lines are written.
  l.loop.Stop();
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_EQ(attempts[0].outcome, Result::Retry);
  EXPECT_EQ(attempts[0].reason, "connection refused");
  EXPECT_EQ(attempts[1].outcome, Result::Retry);
  EXPECT_EQ(attempts[2].outcome, Result::Delivered);
  EXPECT_TRUE(l.queue.PendingJobs().empty());
  ASSERT_EQ(l.log.size(), 3u);
  // rfind from position 0 is a prefix test: what follows "trying again" is left open.
  EXPECT_EQ(l.log[0].rfind("job-0001.json: not delivered (connection refused), trying again", 0),
            0u)
      << l.log[0];
  EXPECT_EQ(l.log[2], "job-0001.json: delivered, server job 17");
}

// Woken for a new job, the loop tries that one; a job waiting out its pause keeps waiting.
TEST(DeliveryLoop, AJobWaitingToBeTriedAgainKeepsItsPauseWhenAnotherJobArrives) {
  ScriptedQueue queue;
  ScriptedForwarder forwarder;
  // With a pause of an hour, a second try of job-0001 during the test could only come from the
  // wake-up.
  delivery::DeliveryLoop loop(
      queue, forwarder, [](const std::string&) {}, delivery::RetryPolicy{1h, 1h});
  forwarder.Script("job-0001.json", {Retry("the server is down"), Delivered("1")});
  queue.Add("job-0001.json");
  loop.Start();
  // The first attempt has to be recorded before the second job arrives, or job-0001 would not yet
  // be waiting out its pause.
  ASSERT_EQ(queue.WaitForAttempts(1).size(), 1u);
  forwarder.Script("job-0002.json", {Delivered("2")});
  queue.Add("job-0002.json");
  loop.Wake();
  const auto attempts = queue.WaitForAttempts(2);
  loop.Stop();
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[1].job, "job-0002.json");
  EXPECT_EQ(attempts[1].outcome, Result::Delivered);
  // job-0001 had Delivered as its next answer, so an early retry would show here as a third
  // attempt and leave nothing pending below.
  EXPECT_EQ(queue.Attempts().size(), 2u);
  EXPECT_EQ(queue.PendingJobs(), std::vector<std::string>{"job-0001.json"});
}

TEST(DeliveryLoop, LogsWhatADeliveredJobGotOtherThanAsked) {
  Loop l;
  l.queue.Add("job-0002.json");
  AttemptOutcome late = Delivered("18");
  late.Notes = {"555-01-23: the time to send 18:30 has passed; sent now"};
  l.forwarder.Script("job-0002.json", {late});
  l.loop.Start();
  l.queue.WaitForAttempts(1);
  l.loop.Stop();
  const std::vector<std::string> expected = {
      "job-0002.json: 555-01-23: the time to send 18:30 has passed; sent now",
      "job-0002.json: delivered, server job 18"};
  // The whole log is compared: the note comes before the delivery line, under the job's name, with
  // nothing else logged.
  EXPECT_EQ(l.log, expected);
}

TEST(DeliveryLoop, AJobFailedForGoodIsNotTriedAgain) {
  Loop l;
  l.queue.Add("job-0001.json");
  l.queue.Add("job-0002.json");
  l.forwarder.Script("job-0001.json", {Failed("550 bad dialstring")});
  l.forwarder.Script("job-0002.json", {Delivered("18")});
  l.loop.Start();
  l.queue.WaitForAttempts(2);
  l.loop.Wake();  // a pass more sees nothing to do
  l.queue.Add("job-0003.json");
  l.forwarder.Script("job-0003.json", {Delivered("19")});
  l.loop.Wake();
  const auto attempts = l.queue.WaitForAttempts(3);
  l.loop.Stop();
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_EQ(attempts[0].job, "job-0001.json");
  EXPECT_EQ(attempts[0].outcome, Result::Failed);
  // A second try of job-0001 ahead of job-0003 would have taken this third place.
  EXPECT_EQ(attempts[2].job, "job-0003.json");
  EXPECT_EQ(l.log[0], "job-0001.json: failed: 550 bad dialstring");
}

TEST(DeliveryLoop, AForwarderThatThrowsIsTriedAgain) {
  Loop l;
  l.queue.Add("job-0001.json");
  l.forwarder.Script("job-0001.json", {Retry("throw"), Delivered("20")});
  l.loop.Start();
  const auto attempts = l.queue.WaitForAttempts(2);
  l.loop.Stop();
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].outcome, Result::Retry);
  // The exception's text becomes the recorded reason and its result is Retry, so the job stays
  // pending and the next answer delivers it.
  EXPECT_EQ(attempts[0].reason, "the socket broke");
  EXPECT_EQ(attempts[1].outcome, Result::Delivered);
}

TEST(DeliveryLoop, StoppedItLeavesUndeliveredJobsPending) {
  ScriptedQueue queue;
  ScriptedForwarder forwarder;
  delivery::DeliveryLoop loop(queue, forwarder, [](const std::string&) {}, {1h, 1h});
  queue.Add("job-0001.json");
  forwarder.Script("job-0001.json", {Retry("connection refused")});
  loop.Start();
  // Makes sure that Stop() meets the loop after a failed try, with the job still pending.
  queue.WaitForAttempts(1);
  loop.Stop();  // returns at once, though the next try is an hour away
  EXPECT_EQ(queue.Attempts().size(), 1u);
  EXPECT_EQ(queue.PendingJobs(), std::vector<std::string>{"job-0001.json"});
}

}  // namespace
