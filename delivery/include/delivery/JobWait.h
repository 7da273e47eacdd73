// Waiting for a delivery's server jobs to end: each sent or failed, with its progress told as it
// goes (waiting, dialling, page n of m) and a bound on the whole wait.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <hylafax/Client.h>

namespace delivery {

// Where one job stands.
struct JobProgress {
  // The stages of a job: queued, calling (no fax machine answered yet), sending a page, ended.
  enum class TStage { Waiting, Dialling, Sending, Sent, Failed };
  std::string JobId;               // the server's job id
  TStage Stage = TStage::Waiting;  // where it is
  int Page = 0;                    // the page being sent (from 1) while Sending
  int Pages = 0;                   // the job's pages; 0 before the server has counted them
  std::string Status;              // the server's last status text (a failure's reason)
};

// How to wait.
struct WaitOptions {
  // The longest wait; zero or less waits as long as the jobs take.
  std::chrono::milliseconds Timeout{0};
  // How often the server is asked.
  std::chrono::milliseconds PollInterval{std::chrono::seconds(1)};
  // Called with a job's progress each time it changes, first once for every job.
  std::function<void(const JobProgress& progress)> Progress;
  // The connection's options (its timeout for each request, a trace).
  hylafax::ClientOptions Client;
};

// What the wait saw: each job's outcome, in the order the ids were given.
struct WaitResult {
  std::vector<hylafax::JobOutcome> Jobs;  // finished ones as they ended, the others as they stand
  bool TimedOut = false;                  // the wait ended before every job did
  // Every job was sent.
  bool AllSent() const;
};

// Asks the server (one connection, logged in as login) every PollInterval until each job is done
// or failed, or until the timeout. A job the server no longer holds counts as failed, with that
// as its status. HylafaxError when the server cannot be reached or asked; std::invalid_argument
// for an empty list of ids.
WaitResult WaitForJobs(const hylafax::ServerAddress& server, const hylafax::Login& login,
                       const std::vector<std::string>& jobIds, const WaitOptions& options = {});

// The stage of a job's outcome.
JobProgress ProgressOf(const hylafax::JobOutcome& outcome, char stateCode);

}  // namespace delivery
