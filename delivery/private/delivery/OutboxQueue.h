// The outbox folder as the delivery loop's queue: its job files, their states and attempts.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <delivery/DeliveryLoop.h>
#include <winfax/StoredJob.h>

namespace delivery {

// The job files of an outbox folder, which winfaxsim writes and this queue updates.
class OutboxQueue : public JobQueue {
 public:
  // The queue of the outbox folder.
  explicit OutboxQueue(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The pending job files, by number. A pending job that has no tag yet is given one, stored
  // before it is handed out, so every attempt at it carries the same tag. A file that cannot be
  // read is passed over (and named once through Unreadable()).
  std::vector<std::string> PendingJobs() override;
  void RecordAttempt(const std::string& job, const AttemptOutcome& outcome,
                     std::chrono::system_clock::time_point when) override;

  // The stored job of that name, with its delivery state.
  winfax::StoredJob Read(const std::string& job) const;
  // The outbox folder.
  const std::filesystem::path& Folder() const { return folder_; }
  // Files met that are not job files, with why; each is reported once.
  std::vector<std::string> TakeUnreadable();

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::set<std::string> settled_;  // delivered or failed: never looked at again
  std::set<std::string> unreadable_;
  std::vector<std::string> new_unreadable_;
};

// A tag of the job's own for the fax server: random, and naming the job file.
std::string NewJobTag(const std::string& job);

}  // namespace delivery
