// Unsigned integers of up to 8 bytes, least significant byte first: how form files store numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vcl::detail {

inline std::uint64_t LoadLittleEndian(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = size; i-- > 0;) v = (v << 8) | bytes[i];
  return v;
}

// The low size bytes of v.
inline void StoreLittleEndian(std::uint64_t v, std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i, v >>= 8) bytes[i] = static_cast<std::uint8_t>(v);
}

}  // namespace vcl::detail
