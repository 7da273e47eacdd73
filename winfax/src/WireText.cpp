/*
 * Takes text off the wire if its one zero is the last byte: "AB\0" gives AB, while "AB" and
 * "A\0B\0" give a fault.
 */
#include <winfax/WireText.h>

namespace winfax {

WireText ReadWireText(const std::string& bytes) {
  if (bytes.empty() || bytes.back() != '\0') return {{}, "no terminating zero"};
  const size_t zero = bytes.find('\0');
  if (zero != bytes.size() - 1) return {{}, "a zero before the end"};
  return {bytes.substr(0, zero), {}};
}

}  // namespace winfax
