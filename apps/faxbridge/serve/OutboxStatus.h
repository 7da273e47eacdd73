// status --outbox: what became of the jobs a store-and-forward server took.
#pragma once

#include <filesystem>

namespace faxbridge_cli {

// One line a job file (or one JSON object with json): its state, its recipients' fax numbers,
// the fax server's job ids or the reason of the last attempt. A file that is no job file is
// named on standard error and makes the status 1.
int ShowOutboxStatus(const std::filesystem::path& outbox, bool json);

}  // namespace faxbridge_cli
