// Store and forward: a worker thread that delivers the outbox's pending jobs, retrying what
// failed for a passing reason with growing pauses, until each is delivered or failed for good.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace delivery {

// What one attempt at delivering a stored job came to.
struct AttemptOutcome {
  // Delivered; to be tried again later; failed for good.
  enum class Result { Delivered, Retry, Failed };
  Result Outcome = Result::Retry;    // what the attempt came to
  std::string Reason;                // why it is to be tried again, or failed; empty when delivered
  std::vector<std::string> JobIds;   // the fax server's job ids, when delivered
  std::vector<std::string> Notes{};  // what went other than asked (a time that had passed)
};

// The stored jobs: the only state the loop shares with the side that takes them.
class JobQueue {
 public:
  virtual ~JobQueue() = default;
  // The names of the jobs still to be delivered, in the order they were taken.
  virtual std::vector<std::string> PendingJobs() = 0;
  // Keeps an attempt with the job; a job delivered or failed is pending no longer.
  virtual void RecordAttempt(const std::string& job, const AttemptOutcome& outcome,
                             std::chrono::system_clock::time_point when) = 0;
};

// Hands one stored job to the fax server.
class Forwarder {
 public:
  virtual ~Forwarder() = default;
  // Delivers the stored job of that name; a failure is an outcome, not an exception.
  virtual AttemptOutcome Deliver(const std::string& job) = 0;
};

// How long the loop waits before trying a job again.
struct RetryPolicy {
  std::chrono::milliseconds FirstPause{1000};     // after the first failed attempt
  std::chrono::milliseconds LongestPause{60000};  // the pause never grows beyond this
};

// The pause after the given number of failed attempts (from 1): the first pause, doubled for
// each further attempt, never more than the longest.
std::chrono::milliseconds PauseAfter(unsigned failedAttempts, const RetryPolicy& policy);

// The worker that delivers the queue's pending jobs through the forwarder.
class DeliveryLoop {
 public:
  // A line for each event: delivered, retried, failed, and a queue or forwarder that threw.
  using EventLog = std::function<void(const std::string&)>;

  // A loop over the queue and forwarder, which must outlive it; not started yet.
  DeliveryLoop(JobQueue& queue, Forwarder& forwarder, EventLog log, RetryPolicy policy = {});
  ~DeliveryLoop();  // stops the worker
  DeliveryLoop(const DeliveryLoop&) = delete;
  DeliveryLoop& operator=(const DeliveryLoop&) = delete;

  // Starts the worker, which delivers what is pending at once.
  void Start();
  // A job was taken: look at the queue now.
  void Wake();
  // Lets the attempt in hand finish, then ends the worker; what is undelivered stays pending.
  void Stop();

 private:
  struct Retry {
    unsigned failures = 0;
    std::chrono::steady_clock::time_point due;
  };

  void Run();
  // One pass over the pending jobs that are due; returns when the next one is due.
  std::chrono::steady_clock::time_point Pass();
  void Attempt(const std::string& job);

  JobQueue& queue_;
  Forwarder& forwarder_;
  EventLog log_;
  RetryPolicy policy_;
  std::map<std::string, Retry> retries_;  // worker thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace delivery
