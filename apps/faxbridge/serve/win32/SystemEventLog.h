// The Windows event log, for the failures an office's administrator should see: each an error
// event of the source "faxbridge" in the Application log.
#pragma once

#include <windows.h>

#include <string>

namespace faxbridge_cli {

class SystemEventLog {
 public:
  // Registers the source; Report then does nothing when that fails (Registered() says so).
  SystemEventLog();
  ~SystemEventLog();
  SystemEventLog(const SystemEventLog&) = delete;
  SystemEventLog& operator=(const SystemEventLog&) = delete;

  bool Registered() const { return source_ != nullptr; }
  // One error event holding `text` (the ANSI code page); false when it could not be reported.
  bool Report(const std::string& text);

 private:
  HANDLE source_ = nullptr;
};

}  // namespace faxbridge_cli
