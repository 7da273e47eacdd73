// What goes wrong in serve, for each place that shows it: the log always, the event log when
// asked, and a failed delivery as the window's balloon. From any thread.
#pragma once

#include <memory>
#include <string>

#include "EventLog.h"
#include "ServeWindow.h"
#include "SystemEventLog.h"

namespace faxbridge_cli {

class FailureReports {
 public:
  // With `eventLog`, also to the event log; the log says so when that cannot be written.
  FailureReports(EventLog& log, bool eventLog);
  // The window whose icon shows the balloons; nullptr for none.
  void SetWindow(ServeWindow* window) { window_ = window; }

  // A line for the log and the event log.
  void Report(const std::string& line);
  // A job that failed for good, which the delivery loop has logged already.
  void DeliveryFailed(const std::string& job, const std::string& reason);

 private:
  void ToSystemLog(const std::string& line);

  EventLog& log_;
  std::unique_ptr<SystemEventLog> system_;
  ServeWindow* window_ = nullptr;
};

}  // namespace faxbridge_cli
