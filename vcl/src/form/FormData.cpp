/*
 * Builds and classifies the tagged values of a form tree. The three value builders choose the tag
 * from the content, so callers need not know the size limits or reserved words. The type tests
 * group tags that differ only in storage, and the describing functions turn tags and places into
 * words for messages.
 */
#include "FormData.h"

#include <string>
#include <utility>

namespace vcl::form {

AnsiString TFormPlace::Describe() const {
  switch (Kind) {
    case TKind::Offset:
      return "byte offset " + IntToStr(Offset);
    case TKind::LineColumn:
      return "line " + std::to_string(Line) + ", column " + std::to_string(Column);
    case TKind::None:
      break;
  }
  return "an unknown place";
}

// Chooses the narrowest tag that holds the value: 127 is vaInt8, 128 is vaInt16 and 40000 is
// vaInt32. Integer holds the full 64 bits in each case.
TFormValue IntegerValue(std::int64_t value) {
  TFormValue v;
  v.Integer = value;
  if (value >= -128 && value <= 127)
    v.Type = TValueType::vaInt8;
  else if (value >= -32768 && value <= 32767)
    v.Type = TValueType::vaInt16;
  else if (value >= INT32_MIN && value <= INT32_MAX)
    v.Type = TValueType::vaInt32;
  else
    v.Type = TValueType::vaInt64;
  return v;
}

TFormValue StringValue(AnsiString value) {
  TFormValue v;
  // The limit counts bytes, not characters, and the size must be read before value is moved away.
  v.Type = value.size() <= 255 ? TValueType::vaString : TValueType::vaLString;
  v.Bytes = std::move(value);
  return v;
}

TFormValue IdentValue(const AnsiString& value) {
  TFormValue v;
  // The reserved words match in any case, while Bytes keeps the spelling given: "TRUE" gets vaTrue
  // and still holds "TRUE".
  const AnsiString key = LowerCase(value);
  if (key == "false")
    v.Type = TValueType::vaFalse;
  else if (key == "true")
    v.Type = TValueType::vaTrue;
  else if (key == "nil")
    v.Type = TValueType::vaNil;
  else if (key == "null")
    v.Type = TValueType::vaNull;
  else
    v.Type = TValueType::vaIdent;
  v.Bytes = value;
  return v;
}

// Converts to UTF-16. One malformed sequence rejects the whole string, while an empty string gives
// an empty result, not a missing one.
std::optional<std::u16string> DecodeUtf8(const AnsiString& s) {
  std::u16string units;
  for (size_t i = 0; i < s.size();) {
    // UTF8Decode moves i past the sequence it reads, which is why the loop has no step of its own.
    std::optional<char32_t> cp = UTF8Decode(s, i);
    if (!cp) return std::nullopt;
    if (*cp >= 0x10000) {
      // Code points above 0xFFFF need a surrogate pair. For U+1F600 the rest is 0xF600, whose
      // upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
      const char32_t above = *cp - 0x10000;
      units += static_cast<char16_t>(0xD800 + (above >> 10));
      units += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
    } else {
      units += static_cast<char16_t>(*cp);
    }
  }
  return units;
}

bool IsIntegerType(TValueType type) {
  return type == TValueType::vaInt8 || type == TValueType::vaInt16 || type == TValueType::vaInt32 ||
         type == TValueType::vaInt64;
}

bool IsStringType(TValueType type) {
  return type == TValueType::vaString || type == TValueType::vaLString ||
         type == TValueType::vaWString || type == TValueType::vaUTF8String;
}

// Tags of different widths share one wording, and a tag without a case gets the last return.
const char* DescribeType(TValueType type) {
  switch (type) {
    case TValueType::vaNull:
      return "Null";
    case TValueType::vaList:
      return "a list";
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      return "an integer";
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaDate:
      return "a floating-point number";
    case TValueType::vaCurrency:
      return "a currency amount";
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
      return "a string";
    case TValueType::vaIdent:
      return "an identifier";
    case TValueType::vaFalse:
    case TValueType::vaTrue:
      return "a Boolean";
    case TValueType::vaBinary:
      return "binary data";
    case TValueType::vaSet:
      return "a set";
    case TValueType::vaNil:
      return "nil";
    case TValueType::vaCollection:
      return "a collection";
  }
  return "an unknown value";
}

}  // namespace vcl::form
