// Exact conversion between decimal numbers and the floating-point values of form files: single
// (4 bytes), double (8 bytes, the date tag) and the 80-bit extended (10 bytes), all stored
// little-endian. Exact so that a value survives the trip through text unchanged on every
// compiler, whatever its long double is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vcl::detail {

// Sign, Digits and Exponent of ±Digits × 10^Exponent. Digits has no leading or trailing zeros
// and is empty for zero.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  std::int32_t Exponent = 0;
};

enum class TFloatFormat : std::uint8_t { Single, Double, Extended };

std::size_t FloatSize(TFloatFormat format);

// Reads [-]digits[.digits][(E|e)[+|-]digits]; false when text is not such a number.
bool ParseDecimal(std::string_view text, TDecimal& value);

// Stores the value of the format nearest to value (ties to even) in bytes; false when value is
// beyond the format's largest finite value.
bool EncodeFloat(const TDecimal& value, TFloatFormat format, std::uint8_t* bytes);

// Text that reads back to exactly the stored value; nothing for an infinity, a NaN or an
// extended value in a non-canonical encoding. An extended value is written with 18 decimals when
// that is exact enough (the way the VCL's own tools write them), otherwise, like the other
// formats, with the fewest digits that read back to it.
std::optional<std::string> FormatFloat(TFloatFormat format, const std::uint8_t* bytes);

// The whole number nearest to value (ties to even); false outside 64 bits.
bool RoundToInteger(const TDecimal& value, std::int64_t& result);

}  // namespace vcl::detail
