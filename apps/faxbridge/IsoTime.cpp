/*
 * Formats a moment as local ISO 8601 text, working out the UTC offset by comparing the local and
 * UTC calendar fields of the same moment.
 */
#include "IsoTime.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <vcl/CalendarTime.h>

namespace faxbridge_cli {

std::string IsoLocalTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm local = vcl::LocalCalendarTime(time).value_or(std::tm{});
  const std::tm utc = vcl::UtcCalendarTime(time).value_or(std::tm{});
  // The offset from the two calendars (strftime's %z gives a zone's name on Windows).
  int days = local.tm_yday - utc.tm_yday;
  // Across New Year the day numbers are far apart, so the year decides: local December 31 19:00
  // against UTC January 1 00:00 gives days = -1 and (-24 + 19) * 60 = -300, shown as "-05:00".
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  const int offset = (days * 24 + local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
  return text;
}

}  // namespace faxbridge_cli
