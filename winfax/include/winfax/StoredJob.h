// A job in the outbox as a store-and-forward server keeps it: the job as it was taken, its tag
// on the fax server, and what became of each attempt to deliver it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <winfax/Job.h>
#include <winfax/Outbox.h>

namespace winfax {

// One attempt at delivering a stored job, as its file keeps it.
struct DeliveryAttempt {
  std::string At;                   // when, in UTC: "2026-12-26T01:15:00Z"
  std::string Outcome;              // "delivered", "retry" or "failed"
  std::string Reason;               // why it is to be tried again, or failed
  std::vector<std::string> JobIds;  // the fax server's job ids, when delivered
};

// What became of a stored job so far.
struct DeliveryState {
  std::string State = "pending";          // "pending", "delivered" or "failed"
  std::string Tag;                        // the job's own mark on the fax server
  std::vector<std::string> JobIds;        // the fax server's job ids, once delivered
  std::string DeliveredAt;                // when it was delivered, as DeliveryAttempt::At
  std::string Reason;                     // why it failed
  std::vector<DeliveryAttempt> Attempts;  // every attempt, the first first
};

// A job file of the outbox: the job and its delivery state.
struct StoredJob {
  FaxJob Job;              // the job as it was taken
  DeliveryState Delivery;  // what became of it
};

// The job's JSON as the outbox writes it, with one member more: "delivery", its state.
std::string ToJson(const StoredJob& stored);

// Reads a job file back: the job rebuilt from its commands as the protocol core parses them, and
// its delivery state (pending with no tag in a file that has none). OutboxError naming the file
// when it cannot be read or is not a job file.
StoredJob ReadStoredJob(const std::filesystem::path& file);

// Writes the job file anew in one step: a new file beside it, flushed to the disk, renamed over
// it. OutboxError naming the file when it cannot be; the old file is then left as it was.
void RewriteStoredJob(const std::filesystem::path& file, const StoredJob& stored);

// A time as DeliveryAttempt::At writes it.
std::string UtcTimestamp(std::chrono::system_clock::time_point when);

}  // namespace winfax
