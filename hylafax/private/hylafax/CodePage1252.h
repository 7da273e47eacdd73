// Code page 1252, the page text's encoding: its characters for the bytes 0x80 to 0x9F, where it
// differs from Latin-1. What the documents and the command's conversions share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace hylafax::cp1252 {

// The characters of bytes 0x80 to 0x9F; 0 where the code page defines none.
inline constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of character c; empty where the code page lacks it.
inline std::optional<char> ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// The character of byte b; the five bytes the code page leaves undefined stand for the control
// characters of the same number.
inline char32_t CharOf(std::uint8_t b) {
  return b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0 ? kHighControls[b - 0x80]
                                                               : char32_t{b};
}

}  // namespace hylafax::cp1252
