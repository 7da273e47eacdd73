// The little JSON that the transcript and the outbox write.
#pragma once

#include <string>
#include <string_view>

namespace winfax::json {

// A JSON string of 8-bit text: each byte b becomes the code point U+00b, so nothing is lost.
std::string Quote(std::string_view bytes);
// The same, appended to out.
void AppendQuoted(std::string& out, std::string_view bytes);

}  // namespace winfax::json
