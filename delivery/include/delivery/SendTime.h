// WinFax's time and date to send, in the sender's local time, as the UTC time a server takes.
#pragma once

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace delivery {

// A time or date that does not parse; the message names the value.
class SendTimeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The moment to send as SENDTIME takes it, "yyyymmddhhmm" in UTC; nothing for "now" (an empty
// time). The time is HH:MM on the 24-hour clock; the date month/day/year with one of / - . as
// both separators, a two-digit year meaning 2000 + yy and four digits taken as they are; an empty
// date with a time is today (local, at `now`). Both are read in the process's local time zone.
// A date is checked even when the time is empty. SendTimeError when either does not parse.
std::optional<std::string> SendTimeUtc(const std::string& time, const std::string& date,
                                       std::time_t now);

}  // namespace delivery
