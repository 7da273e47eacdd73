// The bytes of memory streams in tests, as strings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <vcl/Streams.h>

namespace testing_support {

// A memory stream holding bytes, positioned at 0.
inline void Fill(vcl::TMemoryStream& stream, const std::string& bytes) {
  stream.Clear();
  stream.WriteBuffer(bytes.data(), bytes.size());
  stream.SetPosition(0);
}

// All the stream's bytes, whatever its position.
inline std::string Contents(vcl::TCustomMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<size_t>(stream.Size()));
}

// The string's bytes, as the library's spans of bytes take them; they live as long as s.
inline std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace testing_support
