// Unsigned integers of any size: just enough arithmetic for exact decimal conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl::detail {

class TBigInteger {
 public:
  TBigInteger() = default;
  explicit TBigInteger(std::uint64_t value);
  // digits: decimal digits only.
  static TBigInteger FromDecimal(std::string_view digits);

  bool IsZero() const { return limbs_.empty(); }
  bool IsOdd() const { return !limbs_.empty() && (limbs_[0] & 1u) != 0; }
  unsigned BitLength() const;
  // The low 64 bits.
  std::uint64_t Low64() const;
  std::string ToDecimal() const;

  void Add(std::uint32_t value);
  void Multiply(std::uint32_t factor);
  void Multiply(const TBigInteger& factor);
  void MultiplyByPowerOf10(unsigned exponent);
  void ShiftLeft(unsigned bits);
  void ShiftRight(unsigned bits);
  // Leaves the remainder in *this and returns the quotient.
  TBigInteger DivideBy(const TBigInteger& divisor);
  // Leaves the quotient in *this and returns the remainder.
  std::uint32_t DivideBy(std::uint32_t divisor);

  // -1, 0 or 1.
  friend int Compare(const TBigInteger& a, const TBigInteger& b);

 private:
  void Trim();

  std::vector<std::uint32_t> limbs_;  // least significant first, no zero limb at the top
};

// Rounds quotient, whose division by divisor left remainder, to the nearest whole number, ties to
// even: adds one when the remainder is more than half the divisor, or just half and the quotient
// odd.
void RoundHalfToEven(TBigInteger& quotient, TBigInteger remainder, const TBigInteger& divisor);

}  // namespace vcl::detail
