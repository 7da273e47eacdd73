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
inline bool HoldsQuoteOrNul(std::uint64_t word) {
  using namespace vcl::word_bytes;
  return (BytesEqualTo(word, '\0') | BytesEqualTo(word, '"')) != 0;
}

// The first double quote or NUL byte of the bytes, looked for eight bytes at a time (the last
// word overlapping the one before; a short value's bytes put in one word, never through
// memory); inline, as every value of every record queued is checked.
inline const char* FirstQuoteOrNul(const char* p, size_t n) {
  using namespace vcl::word_bytes;
  if (n >= 8) {
    size_t i = 0;
    while (i + 8 <= n && !HoldsQuoteOrNul(Load(p + i))) i += 8;
    if (i == n || (i + 8 > n && !HoldsQuoteOrNul(Load(p + n - 8)))) return nullptr;
  } else if (n >= 4) {  // the first four bytes and the last four, overlapping
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    if (!HoldsQuoteOrNul(first | std::uint64_t{last} << 32)) return nullptr;
  } else if (n > 0) {  // bytes 1, the middle one and the last, the rest padded
    const auto byte = [p](size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    const std::uint64_t word =
        byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16 | (kOnes * 'x' & ~std::uint64_t{0xFFFFFF});
    if (!HoldsQuoteOrNul(word)) return nullptr;
  } else {
    return nullptr;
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
// command short. The name becomes a string only for a fault: every value queued is checked.
template <class Name>
std::optional<vcl::AnsiString> QuotedValueFault(const Name& propertyName,
                                                const vcl::AnsiString& value) {
  const char* at = detail::FirstQuoteOrNul(value.data(), value.size());
  if (at == nullptr) return std::nullopt;
  return QuotedValueFaultAt(propertyName, at);
}

}  // namespace faxbridge
