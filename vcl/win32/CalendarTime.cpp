// Calendar times through the C runtime's secure forms, which convert into the caller's own tm.
#include <time.h>

#include <vcl/CalendarTime.h>

namespace vcl {

std::optional<std::tm> UtcCalendarTime(std::time_t moment) {
  std::tm out{};
  if (gmtime_s(&out, &moment) != 0) return std::nullopt;
  return out;
}

std::optional<std::tm> LocalCalendarTime(std::time_t moment) {
  std::tm out{};
  if (localtime_s(&out, &moment) != 0) return std::nullopt;
  return out;
}

}  // namespace vcl
