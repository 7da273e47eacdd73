/*
 * Turns a time and date given in local time into the UTC text a fax server takes, and decides
 * whether a job goes then or at once. SendTimeUtc and ScheduleSend both go through SendMoment,
 * which parses the two texts, has mktime place them in the process's time zone and throws
 * SendTimeError for what does not fit. ScheduleSend then weighs the moment against now, and
 * ServerTime writes it out. Nothing is kept between calls.
 */
#include <delivery/SendTime.h>

#include <cstdio>
#include <string_view>

#include <vcl/CalendarTime.h>

namespace delivery {
namespace {

struct LocalDate {
  int year, month, day;
};

// Takes plain decimal digits only, with no sign or space. The callers' limit of four digits keeps
// the value far inside an int; after a failure the value may be half built and is not to be used.
bool Digits(std::string_view text, std::size_t minimum, std::size_t maximum, int& value) {
  if (text.size() < minimum || text.size() > maximum) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; ParseDate checks it first.
int DaysIn(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// The first separator found must also be the second: "3/4/25" is 4 March 2025, while "3/4-25" is
// refused. A third separator ends up in the year and fails as a non-digit.
std::optional<LocalDate> ParseDate(std::string_view text) {
  const std::size_t first = text.find_first_of("/-.");
  if (first == std::string_view::npos) return std::nullopt;
  const char separator = text[first];
  const std::size_t second = text.find(separator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  LocalDate d{};
  const std::string_view year = text.substr(second + 1);
  if (!Digits(text.substr(0, first), 1, 2, d.month) ||
      !Digits(text.substr(first + 1, second - first - 1), 1, 2, d.day))
    return std::nullopt;
  // A year of one or three digits fits neither branch and is refused.
  if (year.size() == 2 && Digits(year, 2, 2, d.year))
    d.year += 2000;
  else if (!Digits(year, 4, 4, d.year))
    return std::nullopt;
  // The order matters: DaysIn is reached only with a valid month.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.month, d.year))
    return std::nullopt;
  return d;
}

// The hour may have one digit, the minutes need two: "9:05" passes, "9:5" and "24:00" do not.
bool ParseTime(std::string_view text, int& hour, int& minute) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  return Digits(text.substr(0, colon), 1, 2, hour) &&
         Digits(text.substr(colon + 1), 2, 2, minute) && hour < 24 && minute < 60;
}

// The moment of that time and date in local time; nothing for an empty time.
std::optional<std::time_t> SendMoment(const std::string& time, const std::string& date,
                                      std::time_t now) {
  std::optional<LocalDate> day;
  if (!date.empty()) {
    day = ParseDate(date);
    if (!day)
      throw SendTimeError("the date to send \"" + date +
                          "\" is not a date (month/day/year, with / - or . between)");
  }
  // Comes after the date check, so that a bad date is reported even when no time is given.
  if (time.empty()) return std::nullopt;
  int hour = 0, minute = 0;
  if (!ParseTime(time, hour, minute))
    throw SendTimeError("the time to send \"" + time + "\" is not a time (HH:MM, 24-hour)");
  if (!day) {
    const std::optional<std::tm> today = vcl::LocalCalendarTime(now);
    if (!today) throw SendTimeError("today's local date is unknown");
    day = LocalDate{today->tm_year + 1900, today->tm_mon + 1, today->tm_mday};
  }
  std::tm local{};
  // A tm counts years from 1900 and months from 0: March 2025 is 125 and 2.
  local.tm_year = day->year - 1900;
  local.tm_mon = day->month - 1;
  local.tm_mday = day->day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;  // as the zone's rules have it on that day
  const std::time_t moment = std::mktime(&local);
  const std::optional<std::tm> utc =
      moment == static_cast<std::time_t>(-1) ? std::nullopt : vcl::UtcCalendarTime(moment);
  // The year is checked in UTC because that is what ServerTime writes in four digits: late on 31
  // December 9999 in a zone west of Greenwich is already year 10000 there.
  if (!utc || utc->tm_year + 1900 > 9999 || utc->tm_year + 1900 < 1970)
    throw SendTimeError("the date and time to send \"" + date + " " + time +
                        "\" lie outside the times a server takes");
  return moment;
}

// Expects a moment that SendMoment has accepted. At one hour ahead of UTC, 18:30 on 4 March 2025
// becomes "202503041730".
std::string ServerTime(std::time_t moment) {
  const std::tm utc = vcl::UtcCalendarTime(moment).value_or(std::tm{});
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min);
  return text;
}

}  // namespace

std::optional<std::string> SendTimeUtc(const std::string& time, const std::string& date,
                                       std::time_t now) {
  // Here now only supplies today's date; a moment already passed is written out like any other.
  const std::optional<std::time_t> moment = SendMoment(time, date, now);
  if (!moment) return std::nullopt;
  return ServerTime(*moment);
}

// 365 days less 2 h 59 min is 364 days, 21 h and 1 min, which the message shows as "364 days 21:01
// hours".
static_assert(kLatestSendAhead == (364 * 24 + 21) * 3600 + 60, "the limit the message names");

SendSchedule ScheduleSend(const std::string& time, const std::string& date, std::time_t now,
                          std::time_t killAfter) {
  const std::optional<std::time_t> moment = SendMoment(time, date, now);
  if (!moment) return {};
  // Today's date goes without saying (the component fills it in for a time alone).
  const std::optional<std::tm> today = vcl::LocalCalendarTime(now);
  const std::optional<std::tm> day = vcl::LocalCalendarTime(*moment);
  // Year and day of the year together identify the day; if either conversion fails, the message
  // names the date.
  const bool sameDay =
      today && day && today->tm_year == day->tm_year && today->tm_yday == day->tm_yday;
  const std::string given = date.empty() || sameDay ? time : date + " " + time;
  // Parsed times have no seconds, so 18:30 asked for at 18:30:20 has passed already.
  if (*moment <= now) return {std::nullopt, "the time to send " + given + " has passed; sent now"};
  // A longer kill time brings the limit nearer: one day leaves 364 days.
  const std::time_t latest = 365 * 24 * 3600 - killAfter;
  if (*moment - now > latest) {
    char ahead[64];
    std::snprintf(ahead, sizeof ahead, "%lld days %02lld:%02lld hours",
                  static_cast<long long>(latest / 86400),
                  static_cast<long long>(latest / 3600 % 24),
                  static_cast<long long>(latest / 60 % 60));
    throw SendTimeError("the time to send " + given +
                        " is more than a year ahead: a HylaFAX server takes a time to send at "
                        "most " +
                        ahead + " ahead (the job's last try within 365 days)");
  }
  return {ServerTime(*moment), ""};
}

}  // namespace delivery
