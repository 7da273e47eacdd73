/*
 * Converts one character at a time, with one table for bytes 0x80 to 0x9F used in both directions;
 * elsewhere byte and character have the same number. The way to the code page stops at the first
 * character it cannot convert, while the way back has a result for every byte.
 */
#include "CodePage1252.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include <vcl/SysUtils.h>

namespace faxbridge_cli {
namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page defines none.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// U+2019 is entry 18 of the table, so it becomes byte 0x92. U+0080 to U+009F are not in the table
// and yield nothing.
std::optional<char> ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

}  // namespace

Converted Utf8ToCp1252(const std::string& utf8) {
  Converted result;
  std::size_t index = 0;
  for (std::size_t at = 0; at < utf8.size(); ++index) {
    const std::size_t start = at;
    // The decoder moves at past the character, while index counts characters: in "éŁ" the fault is
    // at character 1, byte 2.
    const std::optional<char32_t> c = vcl::UTF8Decode(utf8, at);
    if (!c) {
      result.fault = ConversionFault{index, start, "invalid UTF-8"};
      return result;
    }
    const std::optional<char> byte = ByteOf(*c);
    if (!byte) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
      result.fault = ConversionFault{
          index, start,
          std::string(code) + " '" + utf8.substr(start, at - start) + "' is not in code page 1252"};
      return result;
    }
    result.text += *byte;
  }
  return result;
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    // Where char is signed, byte 0x92 would be negative and miss the range test below.
    const auto b = static_cast<std::uint8_t>(ch);
    const char32_t c = b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0
                           ? kHighControls[b - 0x80]
                           : char32_t{b};
    vcl::UTF8Encode(c, out);
  }
  return out;
}

}  // namespace faxbridge_cli
