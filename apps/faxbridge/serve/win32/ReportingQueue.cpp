/*
 * Passes the delivery loop's calls on to the outbox queue and tells the log, the failure reports
 * and the window what came of them.
 */
#include "ReportingQueue.h"

#include <utility>

namespace faxbridge_cli {

ReportingQueue::ReportingQueue(delivery::OutboxQueue& queue, EventLog& log,
                               FailureReports& failures, std::string server)
    : queue_(queue), log_(log), failures_(failures), server_(std::move(server)) {}

std::vector<std::string> ReportingQueue::PendingJobs() {
  std::vector<std::string> jobs = queue_.PendingJobs();
  for (const std::string& unreadable : queue_.TakeUnreadable())
    log_.Write("passed over in the outbox: " + unreadable);
  return jobs;
}

void ReportingQueue::RecordAttempt(const std::string& job, const delivery::AttemptOutcome& outcome,
                                   std::chrono::system_clock::time_point when) {
  // Recorded before anyone is told, since the window reads the outbox again on OutboxChanged.
  queue_.RecordAttempt(job, outcome, when);
  using Result = delivery::AttemptOutcome::Result;
  if (outcome.Outcome == Result::Failed) failures_.DeliveryFailed(job, outcome.Reason);
  if (window_ == nullptr) return;
  // Delivered and failed both show that the server was reached; any other result only says that
  // the job is to be tried again, with the reason.
  window_->SetServerState(outcome.Outcome == Result::Delivered
                              ? server_ + ": reached; " + job + " delivered"
                          : outcome.Outcome == Result::Failed
                              ? server_ + ": reached; it refused " + job + ": " + outcome.Reason
                              : server_ + ": " + job + " is to be tried again: " + outcome.Reason);
  window_->OutboxChanged();
}

}  // namespace faxbridge_cli
