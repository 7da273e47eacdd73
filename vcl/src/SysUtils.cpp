/*
 * Converts between calendar fields and TDateTime, a double whose whole part counts days and whose
 * fraction is the time of day, and adds text helpers for formatting, ASCII case and UTF-8. Date
 * and Now both read the time through Clock(), so a clock given to SetClock drives them.
 * FormatDateTime decodes the value once and then walks the pattern. The clock and the date
 * separator are shared by the whole program, and null selects the platform's.
 */
#include <cmath>
#include <cstdio>
#include <optional>

#include <vcl/SysUtils.h>
#include <vcl/backend/Platform.h>

namespace vcl {

namespace {
// Not owned: only the address is kept, so the clock must live until another one or null is set.
constinit const TClock* g_clock = nullptr;
// Empty means: ask the platform.
constinit AnsiString* g_date_separator = nullptr;

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last; January and February belong to
  // the year before.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are shifted first to get the floor:
  // -1 gives -400 / 400 = -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Five months from March on have 153 days. 1 March gives 2 / 5 = 0 and 1 April gives 155 / 5 =
  // 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras of 400 years that start in March.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before the division, or the last day of a leap year would fall into
  // the next one: doe 1460 gives 1459 / 365 = 3, not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 1899-12-30 is day 0 of TDateTime.
constexpr std::int64_t kDateTimeEpochFromUnix = -25569;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must lie in 1..12, since it indexes the table.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The width is a minimum: 5 at width 2 gives "05", while 123 keeps its three digits.
AnsiString Padded(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// Bit 0x20 folds the case of ASCII letters, so "yYyY" is one run of 4. The position must lie
// inside the text.
size_t RunLength(const AnsiString& s, size_t pos) {
  const char lower = static_cast<char>(s[pos] | 0x20);
  size_t n = 0;
  while (pos + n < s.size() && static_cast<char>(s[pos + n] | 0x20) == lower) ++n;
  return n;
}
}  // namespace

void SetClock(const TClock* clock) { g_clock = clock; }
const TClock& Clock() { return g_clock != nullptr ? *g_clock : platform::SystemClock(); }

TDateTime EncodeDate(int year, int month, int day) {
  // The month is tested before DaysInMonth uses it as an index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    throw EConvertError("Invalid argument to date encode");
  // Subtracting the negative epoch adds 25569 days: 2000-01-01 is 10957 + 25569 = 36526.
  return static_cast<TDateTime>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
      kDateTimeEpochFromUnix);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    throw EConvertError("Invalid argument to time encode");
  // The largest time gives 86399999 / 86400000.0, so the result stays below 1 and can be added to
  // a date. Noon is 0.5.
  return (((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / 86400000.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  // Rounds down, not toward zero, to agree with DecodeTime: -0.25 is 18:00 on 1899-12-29.
  const auto days = static_cast<std::int64_t>(std::floor(value));
  CivilFromDays(days + kDateTimeEpochFromUnix, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  const double fraction = value - std::floor(value);
  auto ms = static_cast<std::int64_t>(std::llround(fraction * 86400000.0));
  // A fraction just below 1 can round up to a full day. DecodeDate still reports the old day, so
  // the time stops at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  millisecond = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

TDateTime Date() {
  const TLocalTime t = Clock().Now();
  return EncodeDate(t.Year, t.Month, t.Day);
}

TDateTime Now() {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  const TLocalTime t = Clock().Now();
  return EncodeDate(t.Year, t.Month, t.Day) + EncodeTime(t.Hour, t.Minute, t.Second, t.Millisecond);
}

AnsiString DateSeparator() {
  if (g_date_separator != nullptr) return *g_date_separator;
  return platform::LocaleDateSeparator();
}

void SetDateSeparator(const AnsiString& separator) {
  delete g_date_separator;
  g_date_separator = separator.empty() ? nullptr : new AnsiString(separator);
}

// Runs of d, m, y, h, n and s in either case are fields, where m is the month and n the minute.
// One letter gives the plain number, two or more pad to two digits; y gives two digits up to "yy"
// and four beyond. With "." as separator, "d/mm/yy" turns 2024-03-05 into "5.03.24".
AnsiString FormatDateTime(const AnsiString& pattern, TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  AnsiString out;
  // Asked once, at the first "/".
  std::optional<AnsiString> separator;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    switch (c | 0x20) {
      case 'd':
      case 'm':
      case 'y':
      case 'h':
      case 'n':
      case 's': {
        const size_t n = RunLength(pattern, i);
        const char kind = static_cast<char>(c | 0x20);
        if (kind == 'y') {
          out += n <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
        } else {
          const int v = kind == 'd'   ? day
                        : kind == 'm' ? month
                        : kind == 'h' ? hour
                        : kind == 'n' ? minute
                                      : second;
          out += Padded(v, n >= 2 ? 2 : 1);
        }
        i += n;
        break;
      }
      default:
        if (c == '/') {
          if (!separator) separator = DateSeparator();
          out += *separator;
          ++i;
        } else if (c == '\'' || c == '"') {
          const size_t end = pattern.find(c, i + 1);
          // Quoted text is copied without its quotes; when the closing quote is absent, the rest
          // of the pattern is literal.
          const size_t stop = end == AnsiString::npos ? pattern.size() : end;
          out.append(pattern, i + 1, stop - i - 1);
          i = end == AnsiString::npos ? stop : stop + 1;
        } else {
          out += c;
          ++i;
        }
    }
  }
  return out;
}

AnsiString IntToStr(std::int64_t value) { return std::to_string(value); }

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through and the length
// stays the same.
AnsiString LowerCase(const AnsiString& text) {
  AnsiString out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

AnsiString UpperCase(const AnsiString& text) {
  AnsiString out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Appends one to four bytes; the caller passes a code point of at most 0x10FFFF. U+20AC becomes E2
// 82 AC.
void UTF8Encode(char32_t c, AnsiString& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// On success the position moves past the character. At the end of the text or on malformed bytes
// the result is empty and the position stays, so the caller must step on by itself.
std::optional<char32_t> UTF8Decode(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t extra = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  // The position is below the size here, so the subtraction cannot wrap; the lead byte and its
  // followers must all fit.
  if (text.size() - at <= extra) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto b = static_cast<std::uint8_t>(text[at + i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3Fu);
  }
  // Indexed by the number of following bytes, this refuses overlong forms: C0 80 decodes to 0,
  // which is below 0x80. Surrogates are refused as well.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += extra + 1;
  return c;
}

}  // namespace vcl
