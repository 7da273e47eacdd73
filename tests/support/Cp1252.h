// Code page 1252 as UTF-8, to compare our documents' bytes with the text ghostscript reads.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

inline std::string Utf8OfCodePoint(unsigned cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The character of a byte of code page 1252; 0 for the five bytes it leaves undefined.
inline unsigned Cp1252CodePoint(unsigned char byte) {
  static constexpr unsigned kUpper[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (byte >= 0x80 && byte < 0xA0) return kUpper[byte - 0x80];
  return byte;
}

inline std::string Cp1252AsUtf8(std::string_view text) {
  std::string out;
  for (const char c : text) out += Utf8OfCodePoint(Cp1252CodePoint(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace testing_support
