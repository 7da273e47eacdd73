/*
 * Runs the delivery attempts of a job queue on one worker thread. Run repeats Pass, which asks the
 * queue for its pending jobs and calls Attempt for those that are due, then sleeps until the
 * earliest retry or until Wake or Stop. Callers and worker share stopping_ and woken_ under
 * mutex_, which is released during a pass so that a slow delivery blocks neither Wake nor Stop's
 * signal. Pass and Attempt use retries_ without the lock, on the worker's thread.
 */
#include <delivery/DeliveryLoop.h>

#include <algorithm>
#include <exception>

namespace delivery {

// Doubles the first pause for each failure after the first: with 60 s and a longest pause of 900
// s, failures 1 to 5 give 60, 120, 240, 480 and 900 s. The doubling ends at the limit, so a high
// count cannot overflow the pause.
std::chrono::milliseconds PauseAfter(unsigned failedAttempts, const RetryPolicy& policy) {
  std::chrono::milliseconds pause = policy.FirstPause;
  for (unsigned i = 1; i < failedAttempts && pause < policy.LongestPause; ++i) pause *= 2;
  return std::min(pause, policy.LongestPause);
}

DeliveryLoop::DeliveryLoop(JobQueue& queue, Forwarder& forwarder, EventLog log, RetryPolicy policy)
    : queue_(queue), forwarder_(forwarder), log_(std::move(log)), policy_(policy) {}

DeliveryLoop::~DeliveryLoop() { Stop(); }

void DeliveryLoop::Start() {
  // A running worker is kept; after Stop the thread is no longer joinable and can be started anew.
  if (worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    woken_ = true;
  }
  worker_ = std::thread([this] { Run(); });
}

void DeliveryLoop::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

void DeliveryLoop::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // Waits for an attempt in progress to end; Pass leaves the jobs after it for a later start.
  if (worker_.joinable()) worker_.join();
}

void DeliveryLoop::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Cleared before the pass, not after it: a Wake that comes during the pass stays set and
    // brings another pass at once.
    woken_ = false;
    lock.unlock();
    const auto next = Pass();
    lock.lock();
    if (stopping_ || woken_) continue;
    // The largest time point means that no job waits for a retry, so only Wake or Stop ends the
    // sleep.
    if (next == std::chrono::steady_clock::time_point::max())
      wake_.wait(lock, [this] { return stopping_ || woken_; });
    else
      wake_.wait_until(lock, next, [this] { return stopping_ || woken_; });
  }
}

std::chrono::steady_clock::time_point DeliveryLoop::Pass() {
  auto next = std::chrono::steady_clock::time_point::max();
  std::vector<std::string> pending;
  try {
    pending = queue_.PendingJobs();
  } catch (const std::exception& error) {
    log_(std::string("cannot read the outbox: ") + error.what());
    return std::chrono::steady_clock::now() + policy_.LongestPause;
  }
  // Jobs no longer pending are forgotten.
  std::erase_if(retries_, [&pending](const auto& entry) {
    return std::find(pending.begin(), pending.end(), entry.first) == pending.end();
  });
  for (const std::string& job : pending) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return next;
    }
    const auto retry = retries_.find(job);
    // A Wake does not shorten a job's pause; a job not yet due only adds its due time to the next
    // wake-up.
    if (retry != retries_.end() && retry->second.due > std::chrono::steady_clock::now()) {
      next = std::min(next, retry->second.due);
      continue;
    }
    Attempt(job);
    // Looked up again because Attempt may have added, changed or erased the entry.
    const auto again = retries_.find(job);
    if (again != retries_.end()) next = std::min(next, again->second.due);
  }
  return next;
}

void DeliveryLoop::Attempt(const std::string& job) {
  AttemptOutcome outcome;
  try {
    outcome = forwarder_.Deliver(job);
  } catch (const std::exception& error) {
    outcome.Outcome = AttemptOutcome::Result::Retry;
    outcome.Reason = error.what();
  }
  try {
    queue_.RecordAttempt(job, outcome, std::chrono::system_clock::now());
  } catch (const std::exception& error) {
    // Not recorded: the job stays as it was stored and is tried again after a pause.
    log_(job + ": cannot record the attempt: " + error.what());
    Retry& retry = retries_[job];
    retry.due = std::chrono::steady_clock::now() + PauseAfter(++retry.failures, policy_);
    return;
  }
  switch (outcome.Outcome) {
    case AttemptOutcome::Result::Delivered: {
      for (const std::string& note : outcome.Notes) log_(job + ": " + note);
      std::string ids;
      for (const std::string& id : outcome.JobIds) ids += (ids.empty() ? "" : ", ") + id;
      log_(job + ": delivered, server job" + (outcome.JobIds.size() == 1 ? " " : "s ") + ids);
      retries_.erase(job);
      break;
    }
    case AttemptOutcome::Result::Failed:
      log_(job + ": failed: " + outcome.Reason);
      retries_.erase(job);
      break;
    case AttemptOutcome::Result::Retry: {
      Retry& retry = retries_[job];
      const auto pause = PauseAfter(++retry.failures, policy_);
      retry.due = std::chrono::steady_clock::now() + pause;
      // Rounded to the nearest second: 1499 ms reads 1 s, 1500 ms reads 2 s.
      log_(job + ": not delivered (" + outcome.Reason + "), trying again in " +
           std::to_string((pause.count() + 500) / 1000) + " s");
      break;
    }
  }
}

}  // namespace delivery
