// The shared test data beside the project's clone, read at test time.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Files.h"

#include <vcl/Streams.h>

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

inline std::filesystem::path FixturesDir() {
  return std::filesystem::path(FAXBRIDGE_SOURCE_DIR) / ".." / "shared" / "fixtures";
}

// A memory stream holding bytes, positioned at 0.
inline void Fill(vcl::TMemoryStream& stream, const std::string& bytes) {
  stream.Clear();
  stream.WriteBuffer(bytes.data(), bytes.size());
  stream.SetPosition(0);
}

inline std::string Contents(vcl::TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<size_t>(stream.Size()));
}

// Text with CR LF line ends made LF.
inline std::string WithLfLineEnds(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace testing_support
