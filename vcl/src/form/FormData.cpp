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
  v.Type = value.size() <= 255 ? TValueType::vaString : TValueType::vaLString;
  v.Bytes = std::move(value);
  return v;
}

TFormValue IdentValue(const AnsiString& value) {
  TFormValue v;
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

std::optional<std::u16string> DecodeUtf8(const AnsiString& s) {
  std::u16string units;
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
      n = 0;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      n = 1;
      cp = lead & 0x1Fu;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      n = 2;
      cp = lead & 0x0Fu;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      n = 3;
      cp = lead & 0x07u;
      least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + n >= s.size()) return std::nullopt;
    for (size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (cp >> 10));
      units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      units += static_cast<char16_t>(cp);
    }
    i += n + 1;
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
