// The little JSON that the transcript and the outbox write.
#pragma once

#include <string>

namespace winfaxsim::json {

// A JSON string of 8-bit text: each byte b becomes the code point U+00b, so nothing is lost.
std::string Quote(const std::string& bytes);

}  // namespace winfaxsim::json
