/*
 * Keeps the delivery state of jobs stored as files in one folder. PendingJobs lists what is still
 * to be sent and gives each such job a tag, and RecordAttempt writes an attempt's outcome back
 * into the job's file. The names in settled_ and unreadable_ spare later listings from reading
 * those files again. mutex_ guards these sets and the list of new messages, and keeps the two
 * methods from rewriting a file at the same time.
 */
#include <delivery/OutboxQueue.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

namespace delivery {

namespace {
// The prefix and the ending take nine characters, so at least one more must stand between them:
// "job-1.json" passes, "job-.json" does not.
bool IsJobFile(const std::string& name) {
  return name.size() > 9 && name.starts_with("job-") && name.ends_with(".json");
}

}  // namespace

// Expects a name ending in ".json", whose five characters are cut off: job-0002.json gives
// "faxbridge-", 16 random hex digits and "-job-0002". The random part keeps equal file names from
// different folders apart.
std::string NewJobTag(const std::string& job) {
  std::random_device random;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%08x%08x", random(), random());
  return "faxbridge-" + std::string(buffer) + "-" + job.substr(0, job.size() - 5);
}

// Takes no lock, so PendingJobs and RecordAttempt can call it while they hold mutex_.
winfax::StoredJob OutboxQueue::Read(const std::string& job) const {
  return winfax::ReadStoredJob(folder_ / job);
}

std::vector<std::string> OutboxQueue::PendingJobs() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  std::error_code error;
  // Only opening the folder reports through error; a failure while stepping to the next entry
  // throws. Either way the caller gets an exception, not a partial list.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (IsJobFile(name) && !settled_.contains(name) && !unreadable_.contains(name))
      names.push_back(name);
  }
  if (error) throw winfax::OutboxError("cannot list " + folder_.string() + ": " + error.message());
  // job-0002 before job-0010: by length, then by text.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::vector<std::string> pending;
  for (const std::string& name : names) {
    winfax::StoredJob stored;
    try {
      stored = Read(name);
    } catch (const winfax::OutboxError& e) {
      // Later passes skip this file, so its message is queued once and not on each pass.
      unreadable_.insert(name);
      new_unreadable_.push_back(e.what());
      continue;
    }
    if (stored.Delivery.State != "pending") {
      settled_.insert(name);
      continue;
    }
    if (stored.Delivery.Tag.empty()) {
      // A tag that cannot be stored yet (the file held by a reader, a full disk) holds up this
      // job only: the forwarder sends no job without its stored tag, and the next pass tags it.
      stored.Delivery.Tag = NewJobTag(name);
      try {
        winfax::RewriteStoredJob(folder_ / name, stored);
      } catch (const winfax::OutboxError&) {
      }
    }
    pending.push_back(name);
  }
  return pending;
}

void OutboxQueue::RecordAttempt(const std::string& job, const AttemptOutcome& outcome,
                                std::chrono::system_clock::time_point when) {
  // Held from the read to the rewrite, so that a tag stored by PendingJobs in between is not
  // overwritten.
  std::lock_guard lock(mutex_);
  winfax::StoredJob stored = Read(job);
  // Starts as a retry, so that case below changes nothing and the job stays pending.
  winfax::DeliveryAttempt attempt{winfax::UtcTimestamp(when), "retry", outcome.Reason,
                                  outcome.JobIds};
  switch (outcome.Outcome) {
    case AttemptOutcome::Result::Delivered:
      attempt.Outcome = "delivered";
      stored.Delivery.State = "delivered";
      stored.Delivery.JobIds = outcome.JobIds;
      stored.Delivery.DeliveredAt = attempt.At;
      break;
    case AttemptOutcome::Result::Failed:
      attempt.Outcome = "failed";
      stored.Delivery.State = "failed";
      stored.Delivery.Reason = outcome.Reason;
      break;
    case AttemptOutcome::Result::Retry:
      break;
  }
  stored.Delivery.Attempts.push_back(std::move(attempt));
  winfax::RewriteStoredJob(folder_ / job, stored);
  // Only after the rewrite: if that throws, the job is still listed as pending.
  if (stored.Delivery.State != "pending") settled_.insert(job);
}

// Empties the list as it returns it, so each message is handed out once.
std::vector<std::string> OutboxQueue::TakeUnreadable() {
  std::lock_guard lock(mutex_);
  return std::exchange(new_unreadable_, {});
}

}  // namespace delivery
