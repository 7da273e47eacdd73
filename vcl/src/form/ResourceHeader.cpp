// The 16-bit Windows resource header around a binary form on disk: FF 0A 00 (an RCDATA
// resource), the name in capitals ended by a zero byte, the memory flags 0x1030 and the 32-bit
// size of the stream that follows.
#include <vcl/Streams.h>

#include "BinaryForm.h"
#include "LittleEndian.h"

namespace vcl {

namespace {
// Names the only resource type that ReadResHeader accepts and WriteResourceHeader writes. The zero
// byte belongs to the type, so the name begins right after it.
constexpr std::uint8_t kResourceType[3] = {0xFF, 0x0A, 0x00};
constexpr std::uint16_t kResourceFlags = 0x1030;
constexpr size_t kMaxResourceName = 256;

// The offset is a position in the whole stream, also when the header does not begin at its start.
[[noreturn]] void Invalid(std::int64_t offset, const AnsiString& what) {
  throw EReadError("Invalid resource header at byte offset " + IntToStr(offset) + ": " + what);
}

// The buffer has four bytes, so size must be at most 4.
void WriteLittleEndian(TStream& stream, std::uint32_t value, size_t size) {
  std::uint8_t bytes[4];
  detail::StoreLittleEndian(value, bytes, size);
  stream.WriteBuffer(bytes, size);
}
}  // namespace

// Writes the header with a size of zero, as the body's length is not known yet, and hands back in
// fixupInfo where that size stands. The caller writes the body next, then passes fixupInfo to
// FixupResourceHeader.
void TStream::WriteResourceHeader(const AnsiString& resName, std::int64_t& fixupInfo) {
  AnsiString header(reinterpret_cast<const char*>(kResourceType), 3);
  header += UpperCase(resName);
  header += '\0';
  WriteBuffer(header.data(), header.size());
  WriteLittleEndian(*this, kResourceFlags, 2);
  fixupInfo = Position();
  WriteLittleEndian(*this, 0, 4);
}

void TStream::FixupResourceHeader(std::int64_t fixupInfo) {
  const std::int64_t end = Position();
  SetPosition(fixupInfo);
  // The body begins after the four bytes of the size field: with the field at 20 and the stream
  // now at 124, the size is 124 - 20 - 4 = 100.
  WriteLittleEndian(*this, static_cast<std::uint32_t>(end - fixupInfo - 4), 4);
  // Whatever is written next must follow the body, not the size field.
  SetPosition(end);
}

// Returns the size of the body and leaves the stream at its first byte. When it throws, the
// position stays where reading stopped.
std::uint32_t TStream::ReadResHeader() {
  const std::int64_t start = Position();
  std::uint8_t type[3] = {};
  if (Read(type, 3) != 3 || type[0] != kResourceType[0] || type[1] != kResourceType[1] ||
      type[2] != kResourceType[2])
    Invalid(start, "not the header of an RCDATA resource (FF 0A 00)");
  for (size_t n = 0;; ++n) {
    char c = 0;
    if (Read(&c, 1) != 1) Invalid(Position(), "the data ends inside the resource name");
    if (c == '\0') break;
    // In a resource header, a first byte of FF marks a number in place of a name.
    if (n == 0 && static_cast<unsigned char>(c) == 0xFF)
      Invalid(Position() - 1, "a numbered resource is not a form");
    // Names of up to 256 bytes pass. The limit ends the search for the zero byte in data that has
    // none.
    if (n == kMaxResourceName) Invalid(Position() - 1, "the resource name does not end");
  }
  std::uint8_t rest[6] = {};
  const std::int64_t flagsAt = Position();
  if (Read(rest, 6) != 6) Invalid(flagsAt, "the data ends inside the header");
  // The first two of the six bytes are the memory flags, which are read but not compared.
  const auto size = static_cast<std::uint32_t>(detail::LoadLittleEndian(rest + 2, 4));
  // Checked before the size is returned, since ReadResourceForm allocates that many bytes at once.
  const std::int64_t left = Size() - Position();
  if (size > left)
    Invalid(flagsAt + 2, "the header announces " + IntToStr(size) + " bytes, but " +
                             IntToStr(left) + " follow it");
  return size;
}

namespace form {

TFormObject ReadResourceForm(TStream& stream) {
  const std::uint32_t size = stream.ReadResHeader();
  const std::int64_t start = stream.Position();
  std::vector<std::uint8_t> bytes(size);
  stream.ReadBuffer(bytes.data(), bytes.size());
  size_t consumed = 0;
  TFormObject object = ReadBinaryForm(bytes, start, consumed);
  // The form must fill its resource exactly; bytes left over are an error.
  if (consumed != bytes.size())
    throw EReadError("Invalid binary form at byte offset " +
                     IntToStr(start + static_cast<std::int64_t>(consumed)) + ": " +
                     IntToStr(static_cast<std::int64_t>(bytes.size() - consumed)) +
                     " bytes follow the form inside its resource");
  return object;
}

void WriteResourceForm(const TFormObject& object, TStream& stream) {
  // The body is built in memory first, so a form that cannot be written throws before anything
  // reaches the stream.
  TMemoryStream body;
  WriteBinaryForm(object, body);
  std::int64_t fixup = 0;
  stream.WriteResourceHeader(object.ClassName, fixup);
  body.SaveToStream(stream);
  stream.FixupResourceHeader(fixup);
}

}  // namespace form

}  // namespace vcl
