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

// How long a job is tried after its time to send (LASTTIME): three hours, as sendfax gives
// ("000259").
constexpr std::time_t kKillAfter = (2 * 60 + 59) * 60;
// A server schedules a job whose kill time lies at most 365 days ahead: the latest time to send.
constexpr std::time_t kLatestSendAhead = 365 * 24 * 3600 - kKillAfter;

// When a job goes, as the server is told.
struct SendSchedule {
  std::optional<std::string> SendTime;  // SENDTIME; nothing for now
  // Why the job goes now though a time to send was given ("the time to send 18:30 has
  // passed; sent now", the date named unless it is today); empty when it goes at its time or
  // none was given.
  std::string Passed;
};

// The schedule of a job given that time and date at `now`: a time to send that has passed
// (earlier today, an earlier date) goes now. SendTimeError when either does not parse, or when
// the moment lies more than kLatestSendAhead after `now` (the message names the date and limit);
// with another kill time, more than 365 days less that kill time.
SendSchedule ScheduleSend(const std::string& time, const std::string& date, std::time_t now,
                          std::time_t killAfter = kKillAfter);

}  // namespace delivery
