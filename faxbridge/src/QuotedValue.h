// Values that go between double quotes in a WinFax command.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include <vcl/SysUtils.h>
#include <vcl/WordBytes.h>

namespace faxbridge {

// Appends value between double quotes, unchanged.
void AppendQuoted(vcl::AnsiString& out, const vcl::AnsiString& value);

namespace detail {
// The first double quote or NUL byte of the bytes, looked for eight bytes at a time; inline, as
// every value of every record queued is checked.
inline const char* FirstQuoteOrNul(const char* p, size_t n) {
  using namespace vcl::word_bytes;
  for (; n >= 8; p += 8, n -= 8) {
    const std::uint64_t word = Load(p);
    if ((BytesEqualTo(word, '\0') | BytesEqualTo(word, '"')) != 0) break;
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
