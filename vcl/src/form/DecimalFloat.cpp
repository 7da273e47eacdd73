/*
 * Converts between decimal text and stored floating-point bytes with big-integer fractions, so
 * that rounding does not depend on the host's floating-point type. Text becomes a TDecimal, which
 * Round turns into a binary mantissa and exponent and Encode packs into bytes. The other way,
 * Decode unpacks the bytes and FormatFloat tries decimal candidates, accepting one when Round and
 * Encode give the same bytes again. One TPowersOf10 is passed through all steps of a conversion,
 * so large powers are not built anew each time.
 */
#include "DecimalFloat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "BigInteger.h"
#include "LittleEndian.h"

namespace vcl::detail {

namespace {

// A finite value as Mantissa × 2^Exponent.
struct TBinary {
  // Kept apart from the mantissa so that a negative zero keeps its sign.
  bool Negative = false;
  std::uint64_t Mantissa = 0;
  int Exponent = 0;
};

struct TFormatInfo {
  int Precision;    // significant bits, the leading one included
  int MinExponent;  // binary exponent of the smallest normal value's leading bit
  int MaxExponent;  // and of the largest finite value's
};

// The limits refer to the leading bit. The last bit lies Precision - 1 places lower, so the
// smallest single step is 2^(-126 - 23) = 2^-149.
TFormatInfo Info(TFloatFormat format) {
  switch (format) {
    case TFloatFormat::Single:
      return {24, -126, 127};
    case TFloatFormat::Double:
      return {53, -1022, 1023};
    case TFloatFormat::Extended:
      break;
  }
  return {64, -16382, 16383};
}

// The exponent of a subnormal value's last bit.
int LowestExponent(const TFormatInfo& info) { return info.MinExponent - (info.Precision - 1); }

// Single and double: sign, biased exponent, fraction without the leading bit.
struct TIeeeLayout {
  int FractionBits;
  int ExponentBits;
};

// Extended must be handled before this is called, because anything but Single gets the double
// layout.
TIeeeLayout Layout(TFloatFormat format) {
  return format == TFloatFormat::Single ? TIeeeLayout{23, 8} : TIeeeLayout{52, 11};
}

// Unpacks FloatSize(format) bytes. The single 1.0 is 0x3F800000, with exponent field 127 and
// fraction 0. It becomes the mantissa 2^23 with the exponent 127 - 127 - 23 = -23.
std::optional<TBinary> Decode(TFloatFormat format, const std::uint8_t* bytes) {
  const TFormatInfo info = Info(format);
  if (format == TFloatFormat::Extended) {
    const std::uint64_t mantissa = LoadLittleEndian(bytes, 8);
    const auto signExponent = static_cast<unsigned>(LoadLittleEndian(bytes + 8, 2));
    const bool negative = (signExponent & 0x8000u) != 0;
    const int exponent = static_cast<int>(signExponent & 0x7FFFu);
    // The extended format stores its leading bit, so that bit can contradict the exponent field.
    // Such encodings are refused because Encode could not reproduce them.
    const bool leadingBit = (mantissa >> 63) != 0;
    if (exponent == 0x7FFF) return std::nullopt;            // infinity or NaN
    if (exponent == 0 && leadingBit) return std::nullopt;   // pseudo-denormal
    if (exponent != 0 && !leadingBit) return std::nullopt;  // unnormal
    if (exponent == 0) return TBinary{negative, mantissa, LowestExponent(info)};
    // Subtracting 16383 removes the bias, and 63 moves the exponent from the leading bit to the
    // last one.
    return TBinary{negative, mantissa, exponent - 16383 - 63};
  }
  const TIeeeLayout layout = Layout(format);
  const std::size_t size = FloatSize(format);
  const std::uint64_t bits = LoadLittleEndian(bytes, size);
  const bool negative = (bits >> (size * 8 - 1)) != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << layout.FractionBits) - 1);
  const auto exponent =
      static_cast<int>((bits >> layout.FractionBits) & ((1u << layout.ExponentBits) - 1));
  const int bias = (1 << (layout.ExponentBits - 1)) - 1;
  if (exponent == (1 << layout.ExponentBits) - 1) return std::nullopt;
  // A zero exponent field means there is no implied leading bit, and the scale is that of the
  // smallest normal values. Zero takes this path too.
  if (exponent == 0) return TBinary{negative, fraction, LowestExponent(info)};
  return TBinary{negative, fraction | (std::uint64_t{1} << layout.FractionBits),
                 exponent - bias - layout.FractionBits};
}

// value must be rounded to the format: Mantissa below 2^Precision, normal or at the lowest
// exponent.
void Encode(const TBinary& value, TFloatFormat format, std::uint8_t* bytes) {
  const TFormatInfo info = Info(format);
  // Without the leading bit the value is zero or subnormal, and its exponent field is 0. A
  // subnormal that was rounded up to the leading bit is normal here, and its field comes out as 1:
  // for single, -149 + 23 + 127.
  const bool normal = value.Mantissa >> (info.Precision - 1) != 0;
  if (format == TFloatFormat::Extended) {
    StoreLittleEndian(value.Mantissa, bytes, 8);
    const int exponent = normal ? value.Exponent + 63 + 16383 : 0;
    StoreLittleEndian((value.Negative ? 0x8000u : 0u) | static_cast<unsigned>(exponent), bytes + 8,
                      2);
    return;
  }
  const TIeeeLayout layout = Layout(format);
  const std::size_t size = FloatSize(format);
  const int bias = (1 << (layout.ExponentBits - 1)) - 1;
  const std::uint64_t exponent =
      normal ? static_cast<std::uint64_t>(value.Exponent + layout.FractionBits + bias) : 0;
  // Drops the leading bit, which single and double imply by a nonzero exponent field.
  const std::uint64_t fraction = value.Mantissa & ((std::uint64_t{1} << layout.FractionBits) - 1);
  const std::uint64_t sign = value.Negative ? std::uint64_t{1} << (size * 8 - 1) : 0;
  StoreLittleEndian(sign | (exponent << layout.FractionBits) | fraction, bytes, size);
}

// Powers of ten for one conversion, which asks for exponents close together: the first is
// computed from a little below, and the others from there.
class TPowersOf10 {
 public:
  TBigInteger Get(unsigned exponent) {
    // The cached power serves exponents from base_ to base_ + 64. Get(100) caches 10^68 and then
    // serves 68 to 132, which leaves room on both sides of the first request.
    if (!known_ || exponent < base_ || exponent - base_ > 2 * kReach) {
      // The exponent is unsigned, so a small one must stop at 0 instead of wrapping around.
      base_ = exponent > kReach ? exponent - kReach : 0;
      power_ = TBigInteger(1);
      power_.MultiplyByPowerOf10(base_);
      known_ = true;
    }
    // Works on a copy, so the cached power stays valid for the next call.
    TBigInteger result = power_;
    result.MultiplyByPowerOf10(exponent - base_);
    return result;
  }

 private:
  static constexpr unsigned kReach = 32;
  bool known_ = false;
  unsigned base_ = 0;
  TBigInteger power_;
};

// Multiplies one of the two by 10^|exponent|: numerator when exponent >= 0.
void ScaleBy10(TBigInteger& numerator, TBigInteger& denominator, std::int64_t exponent,
               TPowersOf10& powers) {
  if (exponent == 0) return;
  TBigInteger& target = exponent > 0 ? numerator : denominator;
  // A negative exponent multiplies the other side instead of dividing, which keeps both whole and
  // the fraction exact.
  target.Multiply(powers.Get(static_cast<unsigned>(exponent > 0 ? exponent : -exponent)));
}

// Rounds to the nearest value of the format, ties to even; nothing on overflow.
std::optional<TBinary> Round(const TDecimal& value, const TFormatInfo& info, TPowersOf10& powers) {
  TBinary result{value.Negative, 0, 0};
  if (value.Digits.empty()) return result;
  // The value lies from 10^(magnitude - 1) to below 10^magnitude. For 125 × 10^-2 it is 3 - 2 = 1,
  // and 1.25 is below 10. The two checks that follow settle extreme exponents before huge powers
  // are built.
  const std::int64_t magnitude = static_cast<std::int64_t>(value.Digits.size()) + value.Exponent;
  if (magnitude > 4940) return std::nullopt;  // beyond every format's largest value
  if (magnitude < -4960) return result;       // below half of every format's smallest value

  TBigInteger numerator = TBigInteger::FromDecimal(value.Digits);
  TBigInteger denominator(1);
  ScaleBy10(numerator, denominator, value.Exponent, powers);

  // Find the exponent that leaves Precision bits before the binary point.
  const int lowest = LowestExponent(info);
  // The difference of the bit lengths fixes the quotient's length to within one bit, so this first
  // guess gives Precision bits or one fewer. For 0.1 as a single, 1/10 gives 1 - 4 - 24 + 1 = -26,
  // and 2^26 / 10 has just 23 bits.
  int exponent = static_cast<int>(numerator.BitLength()) -
                 static_cast<int>(denominator.BitLength()) - info.Precision + 1;
  TBigInteger quotient;
  TBigInteger remainder;
  TBigInteger divisor;
  for (;;) {
    // Subnormal values cannot go below the lowest exponent, so they keep fewer bits, and a shorter
    // quotient is accepted there.
    exponent = std::max(exponent, lowest);
    remainder = numerator;
    divisor = denominator;
    if (exponent >= 0)
      divisor.ShiftLeft(static_cast<unsigned>(exponent));
    else
      remainder.ShiftLeft(static_cast<unsigned>(-exponent));
    quotient = remainder.DivideBy(divisor);
    // One bit short, so divide again with one more. For 0.1 the exponent becomes -27 and the
    // quotient 13421772 with remainder 8 of 10, which then rounds to 13421773.
    if (quotient.BitLength() < static_cast<unsigned>(info.Precision) && exponent > lowest) {
      --exponent;
      continue;
    }
    break;
  }
  RoundHalfToEven(quotient, std::move(remainder), divisor);
  // Rounding up a mantissa of all ones gives 2^Precision, one bit too long. Its last bit is zero,
  // so the shift loses nothing.
  if (quotient.BitLength() > static_cast<unsigned>(info.Precision)) {
    quotient.ShiftRight(1);
    ++exponent;
  }
  // Tested after rounding, because the carry can lift a value past the largest finite one.
  if (exponent + info.Precision - 1 > info.MaxExponent) return std::nullopt;
  result.Mantissa = quotient.Low64();
  result.Exponent = exponent;
  return result;
}

// |value| as numerator and denominator.
std::pair<TBigInteger, TBigInteger> AsFraction(const TBinary& value) {
  // A negative exponent moves to the denominator: 5 × 2^-2 becomes 5/4.
  std::pair<TBigInteger, TBigInteger> fraction{TBigInteger(value.Mantissa), TBigInteger(1)};
  if (value.Exponent >= 0)
    fraction.first.ShiftLeft(static_cast<unsigned>(value.Exponent));
  else
    fraction.second.ShiftLeft(static_cast<unsigned>(-value.Exponent));
  return fraction;
}

// round(|value| × 10^scale), ties to even.
TBigInteger ScaledRound(const TBinary& value, int scale, TPowersOf10& powers) {
  auto [numerator, denominator] = AsFraction(value);
  ScaleBy10(numerator, denominator, scale, powers);
  // The division leaves the remainder in numerator, and the rounding needs it: 2.5 at scale 0
  // gives quotient 2 with half left over, and stays 2.
  TBigInteger quotient = numerator.DivideBy(denominator);
  RoundHalfToEven(quotient, std::move(numerator), denominator);
  return quotient;
}

// Compares |value| with 10^power.
int CompareWithPowerOf10(const TBinary& value, int power, TPowersOf10& powers) {
  auto [left, right] = AsFraction(value);
  // The power scales the right side. When it is negative the left side is multiplied instead, so
  // the comparison stays between whole numbers.
  ScaleBy10(right, left, power, powers);
  return Compare(left, right);
}

// The k with 10^k <= |value| < 10^(k+1); value is not zero.
int DecimalExponent(const TBinary& value, TPowersOf10& powers) {
  // The exponent of the leading bit, which gives a first guess for the decimal exponent. Exact
  // comparisons then correct it: for 1000 this is 9, the guess is 2, and the first loop raises it
  // to 3.
  const int log2 = static_cast<int>(TBigInteger(value.Mantissa).BitLength()) - 1 + value.Exponent;
  int k = static_cast<int>(std::floor(log2 * 0.30102999566398120));
  while (CompareWithPowerOf10(value, k + 1, powers) >= 0) ++k;
  while (CompareWithPowerOf10(value, k, powers) < 0) --k;
  return k;
}

// Brings digits into the form TDecimal requires. "00120" with exponent 0 becomes "12" with
// exponent 1. If all digits are zero, the sign is kept and the exponent is 0.
TDecimal MakeDecimal(bool negative, std::string digits, std::int64_t exponent) {
  TDecimal d;
  d.Negative = negative;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return d;
  const size_t last = digits.find_last_not_of('0');
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  d.Digits = digits.substr(first, last - first + 1);
  d.Exponent = static_cast<std::int32_t>(exponent);
  return d;
}

// Compares stored bytes, not numbers, so a zero with the wrong sign does not pass.
bool ReadsBackTo(const TDecimal& text, TFloatFormat format, const std::uint8_t* bytes,
                 TPowersOf10& powers) {
  const std::optional<TBinary> rounded = Round(text, Info(format), powers);
  if (!rounded) return false;
  std::uint8_t again[10] = {};
  Encode(*rounded, format, again);
  return std::memcmp(again, bytes, FloatSize(format)) == 0;
}

// Plain notation for values from 1E-5 to below 1E15, scientific otherwise.
std::string GeneralText(const TDecimal& d) {
  std::string text = d.Negative ? "-" : "";
  if (d.Digits.empty()) return text + "0";
  const int n = static_cast<int>(d.Digits.size());
  // The power of ten of the first digit. For the digits 125, exponent -2 gives k = 0 and "1.25",
  // and exponent -5 gives k = -3 and "0.00125".
  const int k = n - 1 + d.Exponent;
  if (k >= -5 && k < 15) {
    if (d.Exponent >= 0) return text + d.Digits + std::string(static_cast<size_t>(d.Exponent), '0');
    if (k >= 0) {
      const auto whole = static_cast<size_t>(k + 1);
      return text + d.Digits.substr(0, whole) + "." + d.Digits.substr(whole);
    }
    return text + "0." + std::string(static_cast<size_t>(-k - 1), '0') + d.Digits;
  }
  // Scientific text has one digit before the point: 125 × 10^20 becomes "1.25E22".
  text += d.Digits[0];
  if (n > 1) text += "." + d.Digits.substr(1);
  return text + "E" + std::to_string(k);
}

constexpr int kFixedDecimals = 18;

}  // namespace

std::size_t FloatSize(TFloatFormat format) {
  switch (format) {
    case TFloatFormat::Single:
      return 4;
    case TFloatFormat::Double:
      return 8;
    case TFloatFormat::Extended:
      break;
  }
  return 10;
}

// Changes value only on success. A leading plus, blanks, ".5" and "5." are refused. "-1.50E3"
// collects the digits 150 and the exponent -2 + 3 = 1, which MakeDecimal turns into 15 × 10^2 with
// the sign kept.
bool ParseDecimal(std::string_view text, TDecimal& value) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  if (!digit(i)) return false;
  std::string digits;
  std::int64_t exponent = 0;
  for (; digit(i); ++i) digits += text[i];
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digit(i)) return false;
    for (; digit(i); ++i, --exponent) digits += text[i];
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    const bool minus = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (!digit(i)) return false;
    std::int64_t e = 0;
    // The cap prevents overflow while the loop still consumes every digit, so an overlong exponent
    // is valid syntax.
    for (; digit(i); ++i) e = std::min<std::int64_t>(e * 10 + (text[i] - '0'), 100000000);
    exponent += minus ? -e : e;
  }
  if (i != text.size()) return false;
  // Leaves room in the 32-bit Exponent for the trailing zeros that MakeDecimal adds to it.
  exponent = std::clamp<std::int64_t>(exponent, -200000000, 200000000);
  value = MakeDecimal(negative, digits, exponent);
  return true;
}

// On false the bytes are untouched. A value too small for the format is no failure: it is stored
// as a zero with its sign.
bool EncodeFloat(const TDecimal& value, TFloatFormat format, std::uint8_t* bytes) {
  TPowersOf10 powers;
  const std::optional<TBinary> rounded = Round(value, Info(format), powers);
  if (!rounded) return false;
  Encode(*rounded, format, bytes);
  return true;
}

std::optional<std::string> FormatFloat(TFloatFormat format, const std::uint8_t* bytes) {
  const std::optional<TBinary> value = Decode(format, bytes);
  if (!value) return std::nullopt;
  TPowersOf10 powers;
  // Zero has no decimal exponent, and the search for one would not end, so it is given 0.
  const int k = value->Mantissa == 0 ? 0 : DecimalExponent(*value, powers);
  // Tries the fixed form for values below 10^18. The extended 1.5 scales to 1500000000000000000,
  // and a point before the last 18 digits gives 1.500000000000000000. Tiny values that lose bits
  // this way fail the check and go on to the search.
  if (format == TFloatFormat::Extended && k < kFixedDecimals) {
    std::string digits = ScaledRound(*value, kFixedDecimals, powers).ToDecimal();
    if (ReadsBackTo(MakeDecimal(value->Negative, digits, -kFixedDecimals), format, bytes, powers)) {
      // A value below 1 has too few digits for a whole part. 0.5 scales to 18 digits, so one zero
      // is put in front.
      if (digits.size() <= kFixedDecimals)
        digits.insert(0, kFixedDecimals + 1 - digits.size(), '0');
      digits.insert(digits.size() - kFixedDecimals, ".");
      return (value->Negative ? "-" : "") + digits;
    }
  }
  if (value->Mantissa == 0) return GeneralText(MakeDecimal(value->Negative, "", 0));
  // Rounds to n significant digits. For 123.4, k is 2, so n = 2 scales by 10^-1 to 12, and the
  // exponent k - n + 1 = 1 makes it 120.
  auto digits = [&](int n) {
    return MakeDecimal(value->Negative, ScaledRound(*value, n - 1 - k, powers).ToDecimal(),
                       k - n + 1);
  };
  // The fewest significant digits that read back: 9, 17 and 21 always do for the three
  // formats. A search by halves finds the count; should a shorter count also have read back,
  // the text is only longer, never inexact.
  int low = 1;
  int high = format == TFloatFormat::Single ? 9 : format == TFloatFormat::Double ? 17 : 21;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (ReadsBackTo(digits(mid), format, bytes, powers))
      high = mid;
    else
      low = mid + 1;
  }
  const TDecimal d = digits(high);
  // The search may end at its upper limit without having tested it, so the result is checked once
  // more.
  if (!ReadsBackTo(d, format, bytes, powers)) return std::nullopt;
  return GeneralText(d);
}

// Leaves result unchanged when it returns false.
bool RoundToInteger(const TDecimal& value, std::int64_t& result) {
  if (value.Digits.empty()) {
    result = 0;
    return true;
  }
  const std::int64_t magnitude = static_cast<std::int64_t>(value.Digits.size()) + value.Exponent;
  // A magnitude of 20 or more means at least 10^19, beyond 2^63, which is about 9.22 × 10^18. A
  // magnitude of 0 still needs the division, since 0.7 rounds to 1.
  if (magnitude > 19) return false;
  if (magnitude < 0) {  // below 0.1
    result = 0;
    return true;
  }
  TBigInteger n = TBigInteger::FromDecimal(value.Digits);
  if (value.Exponent >= 0) {
    n.MultiplyByPowerOf10(static_cast<unsigned>(value.Exponent));
  } else {
    TBigInteger divisor(1);
    divisor.MultiplyByPowerOf10(static_cast<unsigned>(-value.Exponent));  // below 10^20
    TBigInteger quotient = n.DivideBy(divisor);
    RoundHalfToEven(quotient, std::move(n), divisor);
    n = std::move(quotient);
  }
  const std::uint64_t limit = std::uint64_t{1} << 63;  // |INT64_MIN|
  // The bit length comes first because Low64 would hide higher bits. The negative range reaches
  // one further: -9223372036854775808 passes, and the same number without the sign fails.
  if (n.BitLength() > 64 || n.Low64() > limit || (!value.Negative && n.Low64() == limit))
    return false;
  const std::uint64_t u = n.Low64();
  // Negates in unsigned arithmetic, because 2^63 has no positive signed counterpart to negate.
  result = value.Negative ? static_cast<std::int64_t>(~u + 1) : static_cast<std::int64_t>(u);
  return true;
}

}  // namespace vcl::detail
