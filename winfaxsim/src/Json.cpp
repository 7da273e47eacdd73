/*
 * Turns 8-bit text into a quoted JSON string in valid UTF-8, whatever bytes come in.
 */
#include <winfaxsim/Json.h>

#include <cstdio>

namespace winfaxsim::json {

std::string Quote(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (char ch : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and fall into the control
    // character branch below.
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", b);
          out += esc;
        } else if (b >= 0x80) {
          // Two UTF-8 bytes for U+0080 to U+00FF: 0xE9 becomes 0xC3 0xA9.
          out += static_cast<char>(0xC0 | (b >> 6));
          out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace winfaxsim::json
