// Text, dates and conversions: the small part of SysUtils that faxbridge uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

// 8-bit text with its own length, compared byte by byte.
using AnsiString = std::string;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// Base of the exceptions that vcl raises.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A value outside the range its type holds.
class ERangeError : public Exception {
 public:
  using Exception::Exception;
};

// Local date and time as the clock reports them.
struct TLocalTime {
  // The date (the default is the day TDateTime counts from) and the time of day.
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// Where "now" comes from. The platform's clock is the default; tests install a fixed one.
class TClock {
 public:
  virtual ~TClock() = default;
  // The local date and time now.
  virtual TLocalTime Now() const = 0;
};

// Installs a clock (nullptr restores the platform's). The caller keeps ownership.
void SetClock(const TClock* clock);
// The installed clock, else the platform's.
const TClock& Clock();

// The date as a TDateTime.
TDateTime EncodeDate(int year, int month, int day);
// The time of day as a TDateTime (its fraction of a day).
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// The date of a TDateTime.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// The time of day of a TDateTime.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// Today's local date, without time.
TDateTime Date();
// The current local date and time.
TDateTime Now();

// The user's date separator: the one set by SetDateSeparator, else the platform's locale setting.
AnsiString DateSeparator();
// Overrides the platform's date separator; an empty text goes back to the platform's.
void SetDateSeparator(const AnsiString& separator);

// Formats a date with the pattern elements d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss,
// "/" (the date separator), ":" and quoted literals ('...' or "..."); other characters are copied.
AnsiString FormatDateTime(const AnsiString& pattern, TDateTime value);

// The value in decimal.
AnsiString IntToStr(std::int64_t value);
// Converts only the letters A to Z; every other byte is kept.
AnsiString LowerCase(const AnsiString& text);
AnsiString UpperCase(const AnsiString& text);

// Appends code point c (at most U+10FFFF, no surrogate) to out as UTF-8.
void UTF8Encode(char32_t c, AnsiString& out);
// The code point whose UTF-8 starts at at, moving at past it; nothing for a malformed or
// overlong sequence, a surrogate or a code point past U+10FFFF (at then stays).
std::optional<char32_t> UTF8Decode(std::string_view text, std::size_t& at);

}  // namespace vcl
