// A stored form as a structure, apart from its encoding: objects, their properties and tagged
// values, each with the place it came from. The binary and the text encodings read and write it;
// the component reader and writer work on it. Values keep their tag, so a binary form written
// back from what was read is the same, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vcl/Filer.h>
#include <vcl/SysUtils.h>

namespace vcl::form {

// A byte offset in a binary form, or a line and column (from 1) in a text form. Lines and columns
// are 64-bit: no text held in memory has more.
struct TFormPlace {
  enum class TKind : std::uint8_t { None, Offset, LineColumn };
  TKind Kind = TKind::None;
  std::int64_t Offset = 0;
  std::uint64_t Line = 0;
  std::uint64_t Column = 0;

  static TFormPlace AtOffset(std::int64_t offset) { return {TKind::Offset, offset, 0, 0}; }
  static TFormPlace At(std::uint64_t line, std::uint64_t column) {
    return {TKind::LineColumn, 0, line, column};
  }
  // "byte offset 12", "line 3, column 5".
  AnsiString Describe() const;
};

// Object flags of the binary form.
inline constexpr std::uint8_t ffInherited = 1;
inline constexpr std::uint8_t ffChildPos = 2;
inline constexpr std::uint8_t ffInline = 4;

struct TFormItem;

struct TFormValue {
  TValueType Type = TValueType::vaNull;
  TFormPlace Place;
  // The integer tags; vaCurrency: the amount times 10000, as stored.
  std::int64_t Integer = 0;
  // vaSingle (4 bytes), vaDate (8) and vaExtended (10), little-endian as stored.
  std::array<std::uint8_t, 10> Float{};
  // vaString, vaLString, vaIdent, vaUTF8String (UTF-8 as stored) and vaBinary.
  AnsiString Bytes;
  // vaWString.
  std::u16string Wide;
  std::vector<AnsiString> Set;
  std::vector<TFormValue> List;
  std::vector<TFormItem> Items;  // vaCollection
};

struct TFormProperty {
  AnsiString Name;  // dotted for a property of a property: Font.Name
  TFormPlace Place;
  TFormValue Value;
};

struct TFormItem {
  TFormPlace Place;
  std::optional<TFormValue> Order;  // an integer
  std::vector<TFormProperty> Properties;
};

// An object's child position: a 32-bit integer and the tag it was stored with. Kept apart from
// TFormValue, which is larger than the rest of an object.
struct TFormChildPos {
  TValueType Type = TValueType::vaNull;
  std::int32_t Value = 0;
};

struct TFormObject {
  TFormPlace Place;
  std::uint8_t Flags = 0;
  TFormChildPos ChildPos;  // when Flags has ffChildPos
  AnsiString ClassName;
  AnsiString Name;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
};

// Objects and values nest at most this deep: deeper input is refused, not followed.
inline constexpr int kMaxNesting = 200;
// The binary form holds names (of classes, objects, properties, set elements) and identifiers
// in at most this many bytes; the text reader refuses longer ones.
inline constexpr size_t kMaxNameLength = 255;
// In the binary form, an object begins with a prefix byte F0 | flags when it has flags, or when
// its class name is 240 bytes or longer (whose length byte would read as a prefix).
inline constexpr std::uint8_t kPrefixMark = 0xF0;

// Constructors for values.
TFormValue IntegerValue(std::int64_t value);     // the smallest integer tag that holds it
TFormValue StringValue(AnsiString value);        // vaString, or vaLString past 255 bytes
TFormValue IdentValue(const AnsiString& value);  // vaFalse, vaTrue, vaNil, vaNull or vaIdent

// UTF-16 code units of UTF-8 text; nothing when it is not well-formed UTF-8.
std::optional<std::u16string> DecodeUtf8(const AnsiString& text);

bool IsIntegerType(TValueType type);
bool IsStringType(TValueType type);
// "an integer", "a string", ... for messages.
const char* DescribeType(TValueType type);

}  // namespace vcl::form
