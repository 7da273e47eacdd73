// Reading a stream so that a failed read leaves it where it was.
#pragma once

#include <string>

#include <vcl/Streams.h>

namespace vcl::detail {

// Runs read, which reads from stream; when it throws, the stream goes back to its position.
template <class F>
decltype(auto) RestoringPosition(TStream& stream, F read) {
  const std::int64_t start = stream.Position();
  try {
    return read();
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
}

// The bytes from the stream's position to its end.
inline std::string ReadToEnd(TStream& stream) {
  const std::int64_t left = stream.Size() - stream.Position();
  std::string bytes(static_cast<size_t>(left > 0 ? left : 0), '\0');
  stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace vcl::detail
