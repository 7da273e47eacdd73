// Bytes looked at eight at a time, as one 64-bit word: for scans that every value goes through.
#pragma once

#include <cstdint>
#include <cstring>

namespace vcl::word_bytes {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The eight bytes from p, in any alignment.
inline std::uint64_t Load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Non-zero when some byte of the word is below n (n at most 128).
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char n) {
  return (word - kOnes * n) & ~word & kHighs;
}

// Non-zero when some byte of the word is b.
constexpr std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char b) {
  return BytesBelow(word ^ (kOnes * b), 1);
}

}  // namespace vcl::word_bytes
