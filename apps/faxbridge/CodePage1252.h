// Conversions between UTF-8 and code page 1252, the code page of the component's text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace faxbridge_cli {

// Why a UTF-8 text cannot be converted, and where.
struct ConversionFault {
  std::size_t character = 0;  // index of the character, from 0
  std::size_t byte = 0;       // offset of its first byte in the UTF-8 text
  std::string what;           // "U+0141 'Ł' is not in code page 1252", "invalid UTF-8"
};

// The text in code page 1252, or the first character that code page lacks (or invalid UTF-8).
struct Converted {
  std::string text;
  std::optional<ConversionFault> fault;
};
Converted Utf8ToCp1252(const std::string& utf8);

// Every byte of code page 1252 as UTF-8; the five bytes the code page leaves undefined are
// written as the control characters of the same number.
std::string Cp1252ToUtf8(const std::string& bytes);

}  // namespace faxbridge_cli
