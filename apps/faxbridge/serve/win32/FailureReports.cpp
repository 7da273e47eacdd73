/*
 * Failures go to serve's own log and, when that was asked for and its source is registered, to the
 * system's event log. A failed delivery skips the first and adds a balloon.
 */
#include "FailureReports.h"

namespace faxbridge_cli {

FailureReports::FailureReports(EventLog& log, bool eventLog) : log_(log) {
  if (!eventLog) return;
  system_ = std::make_unique<SystemEventLog>();
  if (!system_->Registered())
    log_.Write(
        "the event log cannot be written (no event source \"faxbridge\"); failures are logged "
        "here only");
}

void FailureReports::Report(const std::string& line) {
  log_.Write(line);
  ToSystemLog(line);
}

void FailureReports::ToSystemLog(const std::string& line) {
  // A refusal goes to `log_` directly: through Report it would come back here.
  if (system_ && system_->Registered() && !system_->Report("faxbridge serve: " + line))
    log_.Write("the event log refused the line above");
}

void FailureReports::DeliveryFailed(const std::string& job, const std::string& reason) {
  ToSystemLog(job + ": failed: " + reason);
  if (window_ != nullptr) window_->Notify("A fax was not delivered", job + ": " + reason);
}

}  // namespace faxbridge_cli
