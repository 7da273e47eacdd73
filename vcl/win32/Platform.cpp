// The win32 back end: Windows clock, user locale and real message boxes.
#include <windows.h>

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

AnsiString LocaleDateSeparator() {
  char buffer[16] = {};
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, buffer, sizeof buffer);
  if (n <= 1) return "/";
  return AnsiString(buffer, static_cast<size_t>(n - 1));
}

TDialogService& DefaultDialogService() {
  static win32::WindowsDialogService* service = new win32::WindowsDialogService;
  return *service;
}

}  // namespace vcl::platform
