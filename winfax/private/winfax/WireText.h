// A text as a DDE poke or execute carries it: its bytes followed by exactly one zero byte.
#pragma once

#include <string>

namespace winfax {

struct WireText {
  std::string text;   // the bytes before the terminating zero
  std::string fault;  // what breaks the form: "no terminating zero", "a zero before the end"
  bool WellFormed() const { return fault.empty(); }
};

// Reads the data of one poke or execute; on a fault, text is empty.
WireText ReadWireText(const std::string& bytes);

}  // namespace winfax
