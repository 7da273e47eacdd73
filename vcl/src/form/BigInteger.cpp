/*
 * Does exact arithmetic on unsigned integers of any size, held as 32-bit limbs with the least
 * significant first. Zero is the empty vector, and operations that can leave zero limbs at the top
 * finish with Trim, because Compare, BitLength and IsZero judge a number by its limb count.
 * Intermediate results use 64 bits, so that a product of two limbs plus its carries still fits.
 * Both DivideBy overloads overwrite the object they are called on, one with the remainder and the
 * other with the quotient.
 */
#include "BigInteger.h"

#include <algorithm>
#include <bit>

namespace vcl::detail {

TBigInteger::TBigInteger(std::uint64_t value) {
  // A value of zero adds no limb, which is the form IsZero expects.
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

TBigInteger TBigInteger::FromDecimal(std::string_view digits) {
  TBigInteger result;
  // Nine digits at a time.
  size_t i = 0;
  while (i < digits.size()) {
    // Nine is the largest digit count for which both the chunk, at most 999999999, and the scale,
    // at most 1000000000, fit in 32 bits. The last group may be shorter, so scale is built along
    // with it.
    const size_t n = std::min<size_t>(9, digits.size() - i);
    std::uint32_t chunk = 0;
    std::uint32_t scale = 1;
    for (size_t k = 0; k < n; ++k) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + k] - '0');
      scale *= 10;
    }
    result.Multiply(scale);
    result.Add(chunk);
    i += n;
  }
  return result;
}

unsigned TBigInteger::BitLength() const {
  // Zero has no top limb to measure. Otherwise the lower limbs count 32 bits each and the top one
  // only its used bits: 2^32 has two limbs and gives 32 + 1 = 33.
  if (limbs_.empty()) return 0;
  return static_cast<unsigned>((limbs_.size() - 1) * 32) +
         static_cast<unsigned>(std::bit_width(limbs_.back()));
}

std::uint64_t TBigInteger::Low64() const {
  std::uint64_t v = 0;
  if (!limbs_.empty()) v = limbs_[0];
  if (limbs_.size() > 1) v |= static_cast<std::uint64_t>(limbs_[1]) << 32;
  return v;
}

std::string TBigInteger::ToDecimal() const {
  if (limbs_.empty()) return "0";
  TBigInteger rest = *this;
  std::vector<std::uint32_t> chunks;  // nine digits each, least significant first
  while (!rest.IsZero()) chunks.push_back(rest.DivideBy(1000000000u));
  // The most significant chunk is written without padding so that no leading zeros appear.
  std::string text = std::to_string(chunks.back());
  for (auto it = chunks.rbegin() + 1; it != chunks.rend(); ++it) {
    const std::string part = std::to_string(*it);
    // Inner chunks need their zeros back: 5000000007 splits into 5 and 7, and the 7 is padded with
    // eight zeros.
    text.append(9 - part.size(), '0');
    text += part;
  }
  return text;
}

void TBigInteger::Add(std::uint32_t value) {
  std::uint64_t carry = value;
  // Stops as soon as the carry is used up; a carry left after the top limb becomes a new limb.
  for (size_t i = 0; carry != 0 && i < limbs_.size(); ++i) {
    carry += limbs_[i];
    limbs_[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
}

void TBigInteger::Multiply(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs_) {
    carry += static_cast<std::uint64_t>(limb) * factor;
    limb = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  // Needed for a factor of 0, which turns the existing limbs into zeros.
  Trim();
}

void TBigInteger::Multiply(const TBigInteger& factor) {
  if (limbs_.empty() || factor.limbs_.empty()) {
    limbs_.clear();
    return;
  }
  // The product goes into a separate vector because the limbs are still being read, which also
  // allows a number to be multiplied by itself.
  std::vector<std::uint32_t> product(limbs_.size() + factor.limbs_.size(), 0u);
  for (size_t i = 0; i < limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (size_t j = 0; j < factor.limbs_.size(); ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two further values of at most 2^32 - 1 is exactly 2^64
      // - 1.
      carry += static_cast<std::uint64_t>(limbs_[i]) * factor.limbs_[j] + product[i + j];
      product[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    product[i + factor.limbs_.size()] = static_cast<std::uint32_t>(carry);
  }
  limbs_ = std::move(product);
  Trim();
}

void TBigInteger::MultiplyByPowerOf10(unsigned exponent) {
  // For an exponent of 20 this multiplies by 10^9 twice, leaving 2, so the final factor is 100.
  for (; exponent >= 9; exponent -= 9) Multiply(1000000000u);
  std::uint32_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 10;
  Multiply(rest);
}

void TBigInteger::ShiftLeft(unsigned bits) {
  if (limbs_.empty() || bits == 0) return;
  const unsigned whole = bits / 32;
  const unsigned part = bits % 32;
  // A part of 0 must skip this loop, since shifting a 32-bit limb by 32 - 0 is undefined.
  if (part != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - part);
      limb = (limb << part) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), whole, 0u);
}

void TBigInteger::ShiftRight(unsigned bits) {
  const unsigned whole = bits / 32;
  if (whole >= limbs_.size()) {
    limbs_.clear();
    return;
  }
  // Drops whole limbs first, so the loop below only has to move fewer than 32 bits between
  // neighbours.
  limbs_.erase(limbs_.begin(), limbs_.begin() + whole);
  const unsigned part = bits % 32;
  if (part != 0) {
    for (size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - part) : 0u;
      limbs_[i] = (limbs_[i] >> part) | high;
    }
  }
  Trim();
}

// The divisor must not be zero. A dividend smaller than the divisor is its own remainder, and the
// quotient is zero.
TBigInteger TBigInteger::DivideBy(const TBigInteger& divisor) {
  TBigInteger quotient;
  if (Compare(*this, divisor) < 0) return quotient;
  // Handled apart because the estimate below reads the divisor's second-highest limb, so it needs
  // at least two.
  if (divisor.limbs_.size() == 1) {
    const std::uint32_t rest = DivideBy(divisor.limbs_[0]);
    quotient = *this;
    *this = TBigInteger(rest);
    return quotient;
  }
  // Schoolbook long division in base 2^32, one quotient limb per step, each estimated from the
  // top limbs after both numbers are shifted to give the divisor a leading one bit.
  const size_t n = divisor.limbs_.size();
  const size_t m = limbs_.size() - n;
  const auto shift = static_cast<unsigned>(std::countl_zero(divisor.limbs_.back()));
  TBigInteger v = divisor;
  v.ShiftLeft(shift);
  std::vector<std::uint32_t> u = limbs_;
  // The extra top limb takes the bits shifted out and gives the first step its leading limb.
  u.push_back(0);
  if (shift != 0) {
    for (size_t i = u.size() - 1; i > 0; --i) u[i] = (u[i] << shift) | (u[i - 1] >> (32 - shift));
    u[0] <<= shift;
  }
  const std::uint64_t base = std::uint64_t{1} << 32;
  quotient.limbs_.assign(m + 1, 0u);
  for (size_t j = m + 1; j-- > 0;) {
    const std::uint64_t top = (static_cast<std::uint64_t>(u[j + n]) << 32) | u[j + n - 1];
    std::uint64_t qhat = top / v.limbs_[n - 1];
    std::uint64_t rhat = top % v.limbs_[n - 1];
    // Lowers the estimate using the next limb of each number. The test of qhat against base comes
    // first so that the product cannot overflow, and once rhat reaches base the comparison can no
    // longer hold.
    while (qhat >= base || qhat * v.limbs_[n - 2] > ((rhat << 32) | u[j + n - 2])) {
      --qhat;
      rhat += v.limbs_[n - 1];
      if (rhat >= base) break;
    }
    // u[j .. j+n] -= qhat * v
    std::int64_t borrow = 0;
    for (size_t i = 0; i < n; ++i) {
      const std::uint64_t product = qhat * v.limbs_[i];
      const std::int64_t t = static_cast<std::int64_t>(u[i + j]) - borrow -
                             static_cast<std::int64_t>(product & 0xFFFFFFFFu);
      u[i + j] = static_cast<std::uint32_t>(t);
      // t >> 32 is negative when the subtraction went below zero, so subtracting it raises the
      // borrow for the next limb.
      borrow = static_cast<std::int64_t>(product >> 32) - (t >> 32);
    }
    const std::int64_t t = static_cast<std::int64_t>(u[j + n]) - borrow;
    u[j + n] = static_cast<std::uint32_t>(t);
    if (t < 0) {  // qhat was one too many: add v back
      --qhat;
      std::uint64_t carry = 0;
      for (size_t i = 0; i < n; ++i) {
        carry += static_cast<std::uint64_t>(u[i + j]) + v.limbs_[i];
        u[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      // The carry out of this addition cancels the earlier borrow, and the overflow beyond 32 bits
      // is meant to be dropped.
      u[j + n] += static_cast<std::uint32_t>(carry);
    }
    quotient.limbs_[j] = static_cast<std::uint32_t>(qhat);
  }
  quotient.Trim();
  u.pop_back();
  limbs_ = std::move(u);
  Trim();
  // The remainder was scaled along with the dividend, so the shift is undone here; the quotient is
  // unaffected by the scaling.
  ShiftRight(shift);
  return quotient;
}

std::uint32_t TBigInteger::DivideBy(std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (auto it = limbs_.rbegin(); it != limbs_.rend(); ++it) {
    // rest is below divisor on entry, so the quotient digit fits in 32 bits. The divisor must not
    // be zero.
    rest = (rest << 32) | *it;
    *it = static_cast<std::uint32_t>(rest / divisor);
    rest %= divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(rest);
}

int Compare(const TBigInteger& a, const TBigInteger& b) {
  // More limbs means a larger number only because neither side has zero limbs at the top.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (size_t i = a.limbs_.size(); i-- > 0;)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  return 0;
}

void RoundHalfToEven(TBigInteger& quotient, TBigInteger remainder, const TBigInteger& divisor) {
  // Doubling the remainder avoids halving an odd divisor. 7 / 2 leaves quotient 3 and remainder 1;
  // doubled, that ties with 2, and the odd 3 becomes 4. 5 / 2 also ties, but the even 2 stays.
  remainder.ShiftLeft(1);
  const int half = Compare(remainder, divisor);
  if (half > 0 || (half == 0 && quotient.IsOdd())) quotient.Add(1);
}

void TBigInteger::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

}  // namespace vcl::detail
