// status --outbox: what became of the jobs a store-and-forward server took.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace faxbridge_cli {

// One job file of the outbox as status --outbox and serve's window show it.
struct OutboxEntry {
  std::string file;                  // job-0001.json
  std::string state;                 // pending, delivered, failed
  std::vector<std::string> numbers;  // its recipients' fax numbers (code page 1252)
  std::vector<std::string> jobIds;   // the fax server's job ids, once delivered
  std::string deliveredAt;           // when, once delivered
  std::size_t attempts = 0;
  std::string reason;  // why it failed; for a pending job the last attempt's reason
};

struct OutboxListing {
  std::vector<OutboxEntry> jobs;    // in the order they were taken
  std::vector<std::string> errors;  // the files that are no job files, each with its reason
};

// "a, b, c".
std::string Joined(const std::vector<std::string>& items);

// The job files of the outbox; a std::runtime_error when it is no folder.
OutboxListing ReadOutbox(const std::filesystem::path& outbox);

// One line a job file (or one JSON object with json): its state, its recipients' fax numbers,
// the fax server's job ids or the reason of the last attempt. A file that is no job file is
// named on standard error and makes the status 1.
int ShowOutboxStatus(const std::filesystem::path& outbox, bool json);

}  // namespace faxbridge_cli
