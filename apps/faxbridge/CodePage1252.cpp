/*
 * Converts text between UTF-8 and code page 1252 one character at a time, and in the direction of
 * the code page stops at the first character that has no byte there.
 */
#include "CodePage1252.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include <hylafax/CodePage1252.h>
#include <vcl/SysUtils.h>

namespace faxbridge_cli {
Converted Utf8ToCp1252(const std::string& utf8) {
  Converted result;
  std::size_t index = 0;
  for (std::size_t at = 0; at < utf8.size(); ++index) {
    // UTF8Decode moves at past the character it reads, so start keeps the offset that the fault
    // reports and that the quoted character is cut from.
    const std::size_t start = at;
    const std::optional<char32_t> c = vcl::UTF8Decode(utf8, at);
    if (!c) {
      result.fault = ConversionFault{index, start, "invalid UTF-8"};
      return result;
    }
    const std::optional<char> byte = hylafax::cp1252::ByteOf(*c);
    if (!byte) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
      result.fault = ConversionFault{
          index, start,
          std::string(code) + " '" + utf8.substr(start, at - start) + "' is not in code page 1252"};
      return result;
    }
    result.text += *byte;
  }
  return result;
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    vcl::UTF8Encode(hylafax::cp1252::CharOf(b), out);
  }
  return out;
}

}  // namespace faxbridge_cli
