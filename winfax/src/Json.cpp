#include <winfax/Json.h>

#include <cstdint>
#include <cstring>

#include <vcl/SysUtils.h>
#include <vcl/WordBytes.h>

namespace winfax::json {

namespace {
// Whether a byte stands for itself inside a JSON string.
constexpr bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }
constexpr char kHex[] = "0123456789abcdef";

// Whether all eight bytes of a word stand for themselves: none from 0x7F up, none below 0x20,
// no double quote, no backslash.
constexpr bool PlainWord(std::uint64_t word) {
  using namespace vcl::word_bytes;
  // With no byte from 0x80 up, adding one sets a high bit only where a byte was 0x7F.
  const std::uint64_t high = (word | (word + kOnes)) & kHighs;
  return (high | BytesBelow(word, 0x20) | BytesEqualTo(word, '"') | BytesEqualTo(word, '\\')) == 0;
}

// The length of the run of plain bytes the bytes begin with, looked at eight bytes at a time:
// every value of every job goes through here.
size_t PlainRun(const char* p, size_t n) {
  size_t run = 0;
  for (; run + 8 <= n; run += 8)
    if (!PlainWord(vcl::word_bytes::Load(p + run))) break;
  while (run < n && Plain(static_cast<unsigned char>(p[run]))) ++run;
  return run;
}
}  // namespace

void AppendQuoted(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < bytes.size()) {
    // A run of plain bytes goes in at once.
    const size_t run = i + PlainRun(bytes.data() + i, bytes.size() - i);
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
