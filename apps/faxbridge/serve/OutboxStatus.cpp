/*
 * Turns the job files of an outbox folder into a listing and prints that listing. Reading collects
 * the files it cannot use as errors beside the good entries, so one bad file does not hide the
 * rest. Printing sends entries to standard output and errors to standard error, and either a bad
 * file or a failed output raises the exit status.
 */
#include "OutboxStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <winfax/StoredJob.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "Commands.h"
#include "UsageError.h"

namespace faxbridge_cli {

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

OutboxListing ReadOutbox(const std::filesystem::path& outbox) {
  std::error_code error;
  if (!std::filesystem::is_directory(outbox, error))
    throw std::runtime_error(outbox.string() + " is not a folder");
  // Gathered before any file is read, because a directory iterator gives its entries in no
  // particular order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(outbox, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("job-") && name.ends_with(".json")) names.push_back(name);
  }
  // job-0002 before job-0010.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // By length first, then by text: job-9999.json comes before job-10000.json, which plain text
    // order would turn round.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  OutboxListing listing;
  for (const std::string& name : names) {
    winfax::StoredJob stored;
    try {
      stored = winfax::ReadStoredJob(outbox / name);
    } catch (const winfax::OutboxError& e) {
      listing.errors.push_back(e.what());
      continue;
    }
    OutboxEntry entry;
    entry.file = name;
    // A recipient without a first field still adds an empty string, so numbers has one item for
    // each recipient.
    for (const auto& recipient : stored.Job.recipients)
      entry.numbers.push_back(recipient.fields[0].value_or(""));
    const winfax::DeliveryState& d = stored.Delivery;
    entry.state = d.State;
    entry.jobIds = d.JobIds;
    entry.deliveredAt = d.DeliveredAt;
    entry.attempts = d.Attempts.size();
    // A failed job shows its final reason. Otherwise the last attempt speaks, and a job never
    // tried has no reason, which also keeps back() off an empty list.
    entry.reason = d.State == "failed"  ? d.Reason
                   : d.Attempts.empty() ? ""
                                        : d.Attempts.back().Reason;
    listing.jobs.push_back(std::move(entry));
  }
  return listing;
}

int ShowOutboxStatus(const std::filesystem::path& outbox, bool json) {
  OutboxListing listing;
  try {
    listing = ReadOutbox(outbox);
  } catch (const std::runtime_error& e) {
    // The folder is the user's argument, so trouble with it becomes a usage error that names the
    // option.
    throw UsageError(std::string("--outbox: ") + e.what());
  }
  int status = kExitDone;
  for (const std::string& error : listing.errors) {
    std::fprintf(stderr, "faxbridge: %s\n", error.c_str());
    status = kExitStepFailed;
  }
  for (const OutboxEntry& job : listing.jobs) {
    const char* name = job.file.c_str();
    if (json) {
      // dump() throws on text that is not UTF-8, so reasons and numbers are converted from code
      // page 1252 first. The ordered type keeps the keys in the order written here.
      nlohmann::ordered_json object = {{"file", job.file},
                                       {"state", job.state},
                                       {"recipients", nlohmann::json::array()},
                                       {"job_ids", job.jobIds},
                                       {"delivered_at", job.deliveredAt},
                                       {"attempts", job.attempts},
                                       {"reason", Cp1252ToUtf8(job.reason)}};
      for (const std::string& number : job.numbers)
        object["recipients"].push_back(Cp1252ToUtf8(number));
      std::printf("%s\n", object.dump().c_str());
    } else if (job.state == "delivered") {
      std::printf("%s  delivered %s  %s  server jobs %s\n", name, job.deliveredAt.c_str(),
                  Joined(job.numbers).c_str(), Joined(job.jobIds).c_str());
    } else if (job.state == "failed") {
      std::printf("%s  failed  %s  %s\n", name, Joined(job.numbers).c_str(), job.reason.c_str());
    } else {
      // With two attempts and the reason "busy" the line ends in "2 attempt(s), last: busy"; with
      // an empty reason the last two parts print nothing.
      std::printf("%s  pending  %s  %zu attempt(s)%s%s\n", name, Joined(job.numbers).c_str(),
                  job.attempts, job.reason.empty() ? "" : ", last: ", job.reason.c_str());
    }
  }
  // A status the user never saw is no status: said so, whatever else failed.
  errno = 0;
  // ferror also catches an earlier printf that failed, even if this flush succeeds. EIO stands in
  // when no cause was recorded.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int cause = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "faxbridge: cannot write standard output: %s\n", std::strerror(cause));
    status = kExitStepFailed;
  }
  return status;
}

}  // namespace faxbridge_cli
