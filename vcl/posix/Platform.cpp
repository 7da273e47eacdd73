// The POSIX back end: clock and locale, console dialogs, forms on the console.
#include <langinfo.h>
#include <locale.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <vcl/CalendarTime.h>
#include <vcl/backend/Platform.h>
#include <vcl/headless/Dialogs.h>
#include <vcl/headless/FormText.h>
#include <vcl/posix/ConsoleForm.h>

namespace vcl::platform {

namespace {
class PosixClock final : public TClock {
 public:
  TLocalTime Now() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const tm local = LocalCalendarTime(ts.tv_sec).value_or(tm{});
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000)};
  }
};

// The first run of characters between two conversions of a date format, e.g. "." of "%d.%m.%Y".
AnsiString SeparatorOfDateFormat(const char* format) {
  if (format == nullptr) return {};
  const AnsiString f = format;
  size_t i = f.find('%');
  if (i == AnsiString::npos) return {};
  i += 2;
  while (i < f.size() && (f[i] == 'E' || f[i] == 'O')) ++i;
  const size_t next = f.find('%', i);
  if (next == AnsiString::npos || next == i) return {};
  return f.substr(i, next - i);
}
}  // namespace

const TClock& SystemClock() {
  static const PosixClock* clock = new PosixClock;
  return *clock;
}

namespace {
AnsiString ReadLocaleDateSeparator() {
  AnsiString separator;
  if (locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
    separator = SeparatorOfDateFormat(nl_langinfo_l(D_FMT, loc));
    freelocale(loc);
  }
  return separator.empty() ? AnsiString("/") : separator;
}

// What newlocale(LC_TIME_MASK, "") goes by: the user's time locale is the environment's.
AnsiString LocaleEnvironment() {
  AnsiString key;
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG", "LOCPATH"}) {
    const char* value = std::getenv(name);
    key += value != nullptr ? value : "";
    key += '\0';
  }
  return key;
}
}  // namespace

// Loading the locale is slow; it is read again only when the environment naming it changes.
AnsiString LocaleDateSeparator() {
  struct Cached {
    AnsiString environment;
    AnsiString separator;
  };
  static Cached* cached = nullptr;
  static std::mutex* guard = new std::mutex;
  const std::lock_guard lock(*guard);
  AnsiString environment = LocaleEnvironment();
  if (cached == nullptr || cached->environment != environment) {
    Cached read{std::move(environment), ReadLocaleDateSeparator()};
    if (cached == nullptr)
      cached = new Cached(std::move(read));
    else
      *cached = std::move(read);
  }
  return cached->separator;
}

TDialogService& DefaultDialogService() {
  static TConsoleDialogService* service = new TConsoleDialogService;
  return *service;
}

// On a terminal the console front end; otherwise nobody can answer, so the form is shown once
// as text and counts as closed.
void ShowModalForm(TForm& form) {
  if (isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1) {
    RunConsoleForm(form, STDIN_FILENO, STDERR_FILENO);
    return;
  }
  const AnsiString text = FormText(form);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace vcl::platform
