#include <winfax/Json.h>

#include <vcl/SysUtils.h>

namespace winfax::json {

namespace {
// Whether a byte stands for itself inside a JSON string.
constexpr bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }
constexpr char kHex[] = "0123456789abcdef";
}  // namespace

void AppendQuoted(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < bytes.size()) {
    // A run of plain bytes goes in at once.
    size_t run = i;
    while (run < bytes.size() && Plain(static_cast<unsigned char>(bytes[run]))) ++run;
    out.append(bytes.data() + i, run - i);
    if (run == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[run]);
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
        if (b >= 0x80) {
          vcl::UTF8Encode(b, out);
        } else {
          const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
          out.append(escape, sizeof escape);
        }
    }
    i = run + 1;
  }
  out += '"';
}

std::string Quote(std::string_view bytes) {
  std::string out;
  AppendQuoted(out, bytes);
  return out;
}

}  // namespace winfax::json
