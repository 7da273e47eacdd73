// A moment on the calendar, in UTC or in local time, converted safely from any thread (the C
// library's gmtime and localtime share one buffer; each platform has its own safe form).
#pragma once

#include <ctime>
#include <optional>

namespace vcl {

// The moment's calendar time in UTC; nullopt when the platform cannot convert it.
std::optional<std::tm> UtcCalendarTime(std::time_t moment);
// The moment's calendar time in the local time zone; nullopt when the platform cannot convert it.
std::optional<std::tm> LocalCalendarTime(std::time_t moment);

}  // namespace vcl
