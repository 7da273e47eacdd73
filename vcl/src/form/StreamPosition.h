// Reading a stream so that a failed read leaves it where it was.
#pragma once

#include <string>
#include <string_view>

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

// The bytes from the stream's position to its end, which the stream is then at: a memory
// stream's own, those of any other stream read into a copy.
class TRestOfStream {
 public:
  explicit TRestOfStream(TStream& stream) {
    const std::int64_t position = stream.Position();
    const std::int64_t size = stream.Size();
    if (position >= size) return;
    const auto left = static_cast<size_t>(size - position);
    if (const auto* memory = dynamic_cast<const TCustomMemoryStream*>(&stream)) {
      bytes_ = {reinterpret_cast<const char*>(memory->Memory()) + position, left};
      stream.SetPosition(size);
    } else {
      copy_.resize(left);
      stream.ReadBuffer(copy_.data(), copy_.size());
      bytes_ = copy_;
    }
  }
  TRestOfStream(const TRestOfStream&) = delete;
  TRestOfStream& operator=(const TRestOfStream&) = delete;

  std::string_view Bytes() const { return bytes_; }

 private:
  std::string copy_;
  std::string_view bytes_;
};

}  // namespace vcl::detail
