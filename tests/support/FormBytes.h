// Forms in tests: binary forms built by hand, conversions between the two forms, line ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <vcl/Classes.h>

#include "MemoryStreams.h"

namespace testing_support {

// The low size bytes of v, least significant first.
inline std::string LittleEndian(std::uint64_t v, size_t size) {
  std::string s;
  for (size_t i = 0; i < size; ++i, v >>= 8) s += static_cast<char>(v & 0xFF);
  return s;
}

// The bytes of a value as this machine holds it (little-endian on every target we build).
template <class T>
std::string BytesOf(T value) {
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

// A short string of the binary form: its length in one byte, then its bytes.
inline std::string Short(const std::string& s) {
  return std::string(1, static_cast<char>(s.size())) + s;
}
inline std::string Tag(vcl::TValueType t) { return std::string(1, static_cast<char>(t)); }
// The zero byte that ends a list of properties, of objects or of values.
inline const std::string kEnd(1, '\0');

// A binary form of one object A: TA whose one property P holds the value's bytes (tag and data).
inline std::string OneProperty(const std::string& value) {
  return "TPF0" + Short("TA") + Short("A") + Short("P") + value + kEnd + kEnd;
}
// The value's bytes begin here in OneProperty.
inline constexpr int kValueOffset = 11;

// The resource header of a binary .dfm file: FF 0A 00, the name, the flags 0x1030 and the size.
inline std::string ResourceHeader(const std::string& name, std::uint32_t size) {
  return std::string("\xFF\x0A\x00", 3) + name + std::string("\x00\x30\x10", 3) +
         LittleEndian(size, 4);
}

// One of the conversions between the two forms (ObjectBinaryToText, ObjectTextToResource, ...).
using TConversion = void (*)(vcl::TStream& in, vcl::TStream& out);

// What the conversion makes of the bytes.
inline std::string Converted(TConversion convert, const std::string& bytes) {
  vcl::TMemoryStream in, out;
  Fill(in, bytes);
  convert(in, out);
  return Contents(out);
}

inline std::string BinaryToText(const std::string& binary) {
  return Converted(vcl::ObjectBinaryToText, binary);
}
inline std::string TextToBinary(const std::string& text) {
  return Converted(vcl::ObjectTextToBinary, text);
}

// A component with the components it owns, as the writer stores it.
inline std::string TextOf(const vcl::TComponent& c) {
  vcl::TMemoryStream text;
  text.WriteComponentText(&c);
  return Contents(text);
}

inline std::string BinaryOf(const vcl::TComponent& c) {
  vcl::TMemoryStream binary;
  binary.WriteComponent(&c);
  return Contents(binary);
}

// Text with CR LF line ends made LF.
inline std::string WithLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// Text with LF line ends made CR LF, the way the writer ends its lines.
inline std::string WithCrLfLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// True when every line of text ends with CR LF.
inline bool EndsLinesWithCrLf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

}  // namespace testing_support
