// send --hylafax --wait: after the server took the recipients' jobs, waits until each is sent or
// failed (--wait-timeout bounds it), showing each one's progress on a terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <hylafax/Client.h>
#include <CLI/CLI.hpp>

namespace faxbridge_cli {

struct WaitRequest {
  bool wait = false;    // --wait
  std::string timeout;  // --wait-timeout as given; empty: no bound
};

// --wait and --wait-timeout, which need --hylafax.
void AddWaitOptions(CLI::App& command, WaitRequest& request);
// The bound of --wait-timeout: seconds, or a number with s, m or h; nullopt for none. A
// UsageError for a text that is none of these, or zero.
std::optional<std::chrono::seconds> WaitTimeout(const WaitRequest& request);

// A recipient's job the server took.
struct SentJob {
  std::string number;  // the fax number, code page 1252
  std::string jobId;
};

// Waits for the jobs (a connection of its own, logged in as login); on a terminal, a line on
// standard error each time a job's progress changes ("555-01-23 (job 17): dialling", "page 2
// of 3"). Then each job's result on standard output (a line, or with json a JSON object with its
// number, job id and OutcomeJson's keys) and each failure's reason on standard error. Exit status
// 0 when every fax was sent, 1 when one failed, was not finished in time, or the server could not
// be asked.
int WaitForSentJobs(const hylafax::ServerAddress& server, const hylafax::Login& login,
                    const hylafax::ClientOptions& clientOptions, const std::vector<SentJob>& jobs,
                    const WaitRequest& request, bool json);

}  // namespace faxbridge_cli
