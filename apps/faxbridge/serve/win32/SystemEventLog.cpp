#include "SystemEventLog.h"

#include "WideText.h"

namespace faxbridge_cli {

namespace {
constexpr DWORD kFailureEvent = 1;
}

SystemEventLog::SystemEventLog() : source_(RegisterEventSourceW(nullptr, L"faxbridge")) {}

SystemEventLog::~SystemEventLog() {
  if (source_ != nullptr) DeregisterEventSource(source_);
}

bool SystemEventLog::Report(const std::string& text) {
  if (source_ == nullptr) return false;
  const std::wstring wide = Wide(text);
  LPCWSTR strings[] = {wide.c_str()};
  return ReportEventW(source_, EVENTLOG_ERROR_TYPE, 0, kFailureEvent, nullptr, 1, 0, strings,
                      nullptr) != FALSE;
}

}  // namespace faxbridge_cli
