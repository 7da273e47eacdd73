// What one read of a form may allocate, in proportion to its input. A form's structure costs far
// more than its bytes (a one-byte list item becomes a value of some 200 bytes), so the readers
// count what they build and refuse input that would need more than this.
#pragma once

#include <cstdint>
#include <string>

#include <vcl/SysUtils.h>

#include "FormData.h"

namespace vcl::form {

// Bytes a read may allocate per byte of its input, and beyond that for any input. The densest
// form our writer lays out is a string list of empty lines, two bytes of binary input for each
// value; a read may allocate a little more than that costs (an eighth of a value per two bytes),
// so that whatever the writer writes reads back, and a value of one byte more is refused.
inline constexpr std::uint64_t kReadMemoryPerInputByte = sizeof(TFormValue) * 9 / 16;
inline constexpr std::uint64_t kReadMemoryAllowance = std::uint64_t{4} << 20;

class TReadBudget {
 public:
  explicit TReadBudget(std::uint64_t inputSize)
      : limit_(inputSize > (UINT64_MAX - kReadMemoryAllowance) / kReadMemoryPerInputByte
                   ? UINT64_MAX
                   : inputSize * kReadMemoryPerInputByte + kReadMemoryAllowance) {}

  std::uint64_t Limit() const { return limit_; }
  // Counts bytes more; false, counting nothing, when they would pass the limit.
  [[nodiscard]] bool Charge(std::uint64_t bytes) {
    if (bytes > limit_ - used_) return false;
    used_ += bytes;
    return true;
  }
  // Why a read stopped, for its error.
  AnsiString Exceeded() const {
    return "reading the form would take more than " + std::to_string(limit_) +
           " bytes of memory (" + std::to_string(kReadMemoryPerInputByte) +
           " per byte of input, and " + std::to_string(kReadMemoryAllowance >> 20) + " MiB)";
  }

 private:
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
};

}  // namespace vcl::form
