// The message of an error a test expects, and what it must hold.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_support {

// The message of the E that `operation` raises; a test failure, and no message, when it raises
// none. Any other exception passes on.
template <class E, class F>
std::string MessageOf(F&& operation, const std::string& whenNone = "no error raised") {
  try {
    operation();
  } catch (const E& e) {
    return e.what();
  }
  ADD_FAILURE() << whenNone;
  return {};
}

inline bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Success when text holds every part; the failure names the first part it lacks.
inline testing::AssertionResult HoldsAll(const std::string& text,
                                         const std::vector<std::string>& parts) {
  for (const std::string& part : parts)
    if (!Holds(text, part))
      return testing::AssertionFailure() << "no \"" << part << "\" in: " << text;
  return testing::AssertionSuccess();
}

}  // namespace testing_support
