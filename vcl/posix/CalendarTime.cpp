// Calendar times through the reentrant POSIX calls.
#include <time.h>

#include <vcl/CalendarTime.h>

namespace vcl {

std::optional<std::tm> UtcCalendarTime(std::time_t moment) {
  std::tm out{};
  if (gmtime_r(&moment, &out) == nullptr) return std::nullopt;
  return out;
}

std::optional<std::tm> LocalCalendarTime(std::time_t moment) {
  std::tm out{};
  if (localtime_r(&moment, &out) == nullptr) return std::nullopt;
  return out;
}

}  // namespace vcl
