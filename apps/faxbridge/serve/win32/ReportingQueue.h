// The outbox as the delivery loop's queue, reporting the files in it that are not jobs, a job
// failed for good, and each attempt's outcome to the window (the server's state, the list).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <delivery/DeliveryLoop.h>
#include <delivery/OutboxQueue.h>

#include "EventLog.h"
#include "FailureReports.h"
#include "ServeWindow.h"

namespace faxbridge_cli {

class ReportingQueue : public delivery::JobQueue {
 public:
  // `server` names the fax server in the window's state line.
  ReportingQueue(delivery::OutboxQueue& queue, EventLog& log, FailureReports& failures,
                 std::string server);
  // The window told of each attempt; nullptr for none. Set while the loop is stopped.
  void SetWindow(ServeWindow* window) { window_ = window; }

  std::vector<std::string> PendingJobs() override;
  void RecordAttempt(const std::string& job, const delivery::AttemptOutcome& outcome,
                     std::chrono::system_clock::time_point when) override;

 private:
  delivery::OutboxQueue& queue_;
  EventLog& log_;
  FailureReports& failures_;
  std::string server_;
  ServeWindow* window_ = nullptr;
};

}  // namespace faxbridge_cli
