// Values that go between double quotes in a WinFax command.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include <vcl/SysUtils.h>

namespace faxbridge {

// Appends value between double quotes, unchanged.
void AppendQuoted(vcl::AnsiString& out, const vcl::AnsiString& value);

namespace detail {
// The first double quote or NUL byte of the bytes, looked for eight bytes at a time; inline, as
// every value of every record queued is checked.
inline const char* FirstQuoteOrNul(const char* p, size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  constexpr std::uint64_t kQuotes = kOnes * '"';
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t quotes = word ^ kQuotes;  // a zero byte where a quote was
    if ((((word - kOnes) & ~word) | ((quotes - kOnes) & ~quotes)) & kHighs) break;
  }
  for (; n > 0; ++p, --n)
    if (*p == '"' || *p == '\0') return p;
  return nullptr;
}
}  // namespace detail

// The error box's text for the fault at `at`.
vcl::AnsiString QuotedValueFaultAt(const vcl::AnsiString& propertyName, const char* at);

// Why value cannot go between double quotes (its first double quote or NUL byte), as the text
// of an error box naming the property; nothing when it can. A NUL would cut the zero-terminated
// command short.
inline std::optional<vcl::AnsiString> QuotedValueFault(const vcl::AnsiString& propertyName,
                                                       const vcl::AnsiString& value) {
  const char* at = detail::FirstQuoteOrNul(value.data(), value.size());
  if (at == nullptr) return std::nullopt;
  return QuotedValueFaultAt(propertyName, at);
}

}  // namespace faxbridge
