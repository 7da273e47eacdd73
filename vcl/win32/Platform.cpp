// The win32 back end: Windows clock, user locale and real message boxes.
#include <windows.h>

#include <mutex>

#include <vcl/backend/Platform.h>

#include "Dialogs.h"

namespace vcl::platform {

namespace {
class WindowsClock final : public TClock {
 public:
  TLocalTime Now() const override {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  }
};

}  // namespace

const TClock& SystemClock() {
  static const WindowsClock* clock = new WindowsClock;
  return *clock;
}

namespace {
AnsiString ReadLocaleDateSeparator() {
  char buffer[16] = {};
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, buffer, sizeof buffer);
  if (n <= 1) return "/";
  return AnsiString(buffer, static_cast<size_t>(n - 1));
}

// Signalled when the user's regional settings change (the key the user locale's overrides are
// kept in); without it every question goes to the locale.
class RegionalSettingsWatch {
 public:
  RegionalSettingsWatch() {
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_NOTIFY, &key_) !=
        ERROR_SUCCESS)
      return;
    event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event_ == nullptr || !Arm()) {
      Close();
      return;
    }
  }
  ~RegionalSettingsWatch() { Close(); }
  RegionalSettingsWatch(const RegionalSettingsWatch&) = delete;
  RegionalSettingsWatch& operator=(const RegionalSettingsWatch&) = delete;

  // Whether the settings may have changed since the last call (always, without a watch).
  bool Changed() {
    if (event_ == nullptr) return true;
    if (WaitForSingleObject(event_, 0) != WAIT_OBJECT_0) return false;
    if (!Arm()) Close();
    return true;
  }

 private:
  bool Arm() {
    return RegNotifyChangeKeyValue(key_, TRUE, REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE) ==
           ERROR_SUCCESS;
  }
  void Close() {
    if (event_ != nullptr) CloseHandle(event_);
    if (key_ != nullptr) RegCloseKey(key_);
    event_ = nullptr;
    key_ = nullptr;
  }

  HKEY key_ = nullptr;
  HANDLE event_ = nullptr;
};
}  // namespace

// Read once, and again after the regional settings change.
AnsiString LocaleDateSeparator() {
  static RegionalSettingsWatch* watch = new RegionalSettingsWatch;
  static AnsiString* separator = nullptr;
  static std::mutex* guard = new std::mutex;
  const std::lock_guard lock(*guard);
  if (separator == nullptr) {
    separator = new AnsiString(ReadLocaleDateSeparator());
  } else if (watch->Changed()) {
    *separator = ReadLocaleDateSeparator();
  }
  return *separator;
}

TDialogService& DefaultDialogService() {
  static win32::WindowsDialogService* service = new win32::WindowsDialogService;
  return *service;
}

}  // namespace vcl::platform
