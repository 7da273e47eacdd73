// The display's pixels per inch as Wine and Windows read them for a new process.
#pragma once

#include <windows.h>

namespace testing_support {

// The display's pixels per inch for the processes started while it lives (Wine reads
// LogPixels when a process starts), then the setting as it was.
class LogPixels {
 public:
  explicit LogPixels(DWORD dpi) {
    DWORD size = sizeof saved_;
    had_ = RegGetValueA(HKEY_CURRENT_USER, kKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &saved_,
                        &size) == ERROR_SUCCESS;
    RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "LogPixels", REG_DWORD, &dpi, sizeof dpi);
  }
  ~LogPixels() {
    if (had_)
      RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "LogPixels", REG_DWORD, &saved_, sizeof saved_);
    else
      RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, "LogPixels");
  }
  LogPixels(const LogPixels&) = delete;
  LogPixels& operator=(const LogPixels&) = delete;

 private:
  static constexpr const char* kKey = "Control Panel\\Desktop";
  DWORD saved_ = 96;
  bool had_ = false;
};

}  // namespace testing_support
