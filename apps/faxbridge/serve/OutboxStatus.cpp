#include "OutboxStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <winfax/StoredJob.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "Commands.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}
}  // namespace

int ShowOutboxStatus(const std::filesystem::path& outbox, bool json) {
  std::error_code error;
  if (!std::filesystem::is_directory(outbox, error))
    throw UsageError("--outbox: " + outbox.string() + " is not a folder");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(outbox, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("job-") && name.ends_with(".json")) names.push_back(name);
  }
  // job-0002 before job-0010.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  int status = kExitDone;
  for (const std::string& name : names) {
    winfax::StoredJob stored;
    try {
      stored = winfax::ReadStoredJob(outbox / name);
    } catch (const winfax::OutboxError& e) {
      std::fprintf(stderr, "faxbridge: %s\n", e.what());
      status = kExitStepFailed;
      continue;
    }
    std::vector<std::string> numbers;
    for (const auto& recipient : stored.Job.recipients)
      numbers.push_back(recipient.fields[0].value_or(""));
    const winfax::DeliveryState& d = stored.Delivery;
    const std::string last = d.Attempts.empty() ? "" : d.Attempts.back().Reason;
    if (json) {
      nlohmann::ordered_json object = {
          {"file", name},
          {"state", d.State},
          {"recipients", nlohmann::json::array()},
          {"job_ids", d.JobIds},
          {"delivered_at", d.DeliveredAt},
          {"attempts", d.Attempts.size()},
          {"reason", Cp1252ToUtf8(d.State == "failed" ? d.Reason : last)}};
      for (const std::string& number : numbers)
        object["recipients"].push_back(Cp1252ToUtf8(number));
      std::printf("%s\n", object.dump().c_str());
    } else if (d.State == "delivered") {
      std::printf("%s  delivered %s  %s  server jobs %s\n", name.c_str(), d.DeliveredAt.c_str(),
                  Joined(numbers).c_str(), Joined(d.JobIds).c_str());
    } else if (d.State == "failed") {
      std::printf("%s  failed  %s  %s\n", name.c_str(), Joined(numbers).c_str(), d.Reason.c_str());
    } else {
      std::printf("%s  pending  %s  %zu attempt(s)%s%s\n", name.c_str(), Joined(numbers).c_str(),
                  d.Attempts.size(), last.empty() ? "" : ", last: ", last.c_str());
    }
  }
  // A status the user never saw is no status: said so, whatever else failed.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int cause = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "faxbridge: cannot write standard output: %s\n", std::strerror(cause));
    status = kExitStepFailed;
  }
  return status;
}

}  // namespace faxbridge_cli
