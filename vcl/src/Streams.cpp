/*
 * Supplies the stream operations built on Read, Write and Seek, and the streams over memory. The
 * memory streams read through a pointer and size that the derived class sets. The growing one owns
 * a vector and must set them again after each change, because its storage may move.
 */
#include <vcl/Streams.h>

#include <algorithm>
#include <cstring>

namespace vcl {

std::int64_t TStream::Size() {
  const std::int64_t position = Position();
  const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  // A short read throws, but the bytes it did get have already been consumed. A count of zero
  // never reaches Read, so an empty vector's null pointer is fine here.
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // Zero means the whole source from its beginning, wherever it stood; other counts copy from the
  // current position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (std::int64_t left = count; left > 0;) {
    // 150000 bytes go as 65536, 65536 and 18928.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= static_cast<std::int64_t>(n);
  }
  return count;
}

std::size_t TCustomMemoryStream::Read(void* buffer, std::size_t count) {
  // Seek may leave the position past the end; without this test the subtraction below would wrap
  // around.
  if (position_ >= size_) return 0;
  const std::size_t n = std::min(count, size_ - position_);
  if (n != 0) std::memcpy(buffer, memory_ + position_, n);
  position_ += n;
  return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = static_cast<std::int64_t>(position_);
  if (origin == TSeekOrigin::soEnd) base = static_cast<std::int64_t>(size_);
  const std::int64_t position = base + offset;
  // Checked before the position is stored, so a refused seek leaves it unchanged.
  if (position < 0) throw EStreamError("Seek before the beginning of the stream");
  position_ = static_cast<std::size_t>(position);
  return position;
}

void TCustomMemoryStream::SetPointer(const std::uint8_t* memory, std::size_t size) {
  memory_ = memory;
  size_ = size;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) { stream.WriteBuffer(memory_, size_); }

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

TReadOnlyMemoryStream::TReadOnlyMemoryStream(std::span<const std::uint8_t> data) {
  SetPointer(data.data(), data.size());
}

std::size_t TReadOnlyMemoryStream::Write(const void*, std::size_t) {
  throw EStreamError("Cannot write to a read-only stream");
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  const std::size_t end = position_ + count;
  std::size_t inside = count;  // the bytes that overwrite the contents
  if (end > data_.size()) {
    // Room first, so that a failure changes nothing; what lies past the end is appended, not
    // zeroed and then overwritten. A gap before the position reads as zeros.
    if (end > data_.capacity()) data_.reserve(std::max(end, 2 * data_.capacity()));
    // With 4 bytes held, writing 5 at position 2 overwrites 2 and appends 3. At position 6 nothing
    // is overwritten: the contents grow to 6 with zeros, then all 5 are appended.
    inside = position_ < data_.size() ? data_.size() - position_ : 0;
    if (position_ > data_.size()) data_.resize(position_);
    data_.insert(data_.end(), bytes + inside, bytes + count);
  }
  if (inside != 0) std::memcpy(data_.data() + position_, bytes, inside);
  position_ = end;
  SetPointer(data_.data(), data_.size());
  return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
  // A negative size counts as zero, growth adds zeros, and a position beyond the new end is pulled
  // back to it.
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  SetPointer(data_.data(), data_.size());
  position_ = std::min(position_, data_.size());
}

void TMemoryStream::Clear() { SetSize(0); }

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  // Read into a separate vector first, so a failing read leaves the present contents in place.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(stream.Size()));
  stream.ReadBuffer(data.data(), data.size());
  data_ = std::move(data);
  SetPointer(data_.data(), data_.size());
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

}  // namespace vcl
