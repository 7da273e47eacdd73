/*
 * Converts a text's bytes to code page 1252, the encoding the pages are printed in. A byte order
 * mark decides between UTF-8 and UTF-16; without one, bytes that are valid UTF-8 are read as such
 * and others are taken to be code page 1252 already. The decoders hand one character at a time to
 * a writer, which maps it, or replaces or refuses it, and keeps the line and column for error
 * messages.
 */
#include <hylafax/Document.h>

#include <hylafax/CodePage1252.h>

#include <array>
#include <cstdio>
#include <optional>

namespace hylafax {
namespace {

constexpr char kStandIn = '?';

// Six bits go into each trailing byte and the rest into the lead: U+00E9 gives 0xC3 0xA9. Used to
// show a refused character in its error message.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at `at` in UTF-8, moving `at` past it; empty where the bytes are not UTF-8
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::optional<char32_t> NextUtf8(std::string_view bytes, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values
  // beyond U+10FFFF, so neither is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // The least value that needs each length, indexed by length: 0xE0 0x80 0x80 decodes to 0, below
  // 0x800, and is refused as overlong.
  constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();)
    if (!NextUtf8(bytes, at)) return false;
  return true;
}

// The character at `at` in UTF-16, moving `at` past it; empty for an odd byte at the end or a
// surrogate without its pair.
std::optional<char32_t> NextUtf16(std::string_view bytes, std::size_t& at, bool bigEndian) {
  const auto unit = [&](std::size_t i) -> std::optional<char32_t> {
    if (bytes.size() - i < 2) return std::nullopt;
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
  };
  const std::optional<char32_t> first = unit(at);
  if (!first || (*first >= 0xDC00 && *first <= 0xDFFF)) return std::nullopt;
  if (*first < 0xD800 || *first > 0xDBFF) {
    at += 2;
    return first;
  }
  // The first unit was read, so at + 2 is at most the size and the subtraction in unit cannot
  // wrap.
  const std::optional<char32_t> second = unit(at + 2);
  if (!second || *second < 0xDC00 || *second > 0xDFFF) return std::nullopt;
  at += 4;
  // Each surrogate carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
  return 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00);
}

enum class Encoding { Utf8, Utf16LE, Utf16BE };

// Walks the characters of a Unicode text, keeping the line and column (in characters, from 1)
// of the one at hand.
class PageTextWriter {
 public:
  // The name and options are held, not copied, so both must outlive the writer.
  PageTextWriter(std::string_view name, const TextOptions& options)
      : name_(name), options_(options) {}

  void Put(char32_t c) {
    if (const std::optional<char> byte = cp1252::ByteOf(c)) {
      text_.Text += *byte;
    } else if (options_.ReplaceUnprintable) {
      text_.Text += kStandIn;
      ++text_.Replaced;
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      std::string shown;
      AppendUtf8(c, shown);
      throw DocumentError(Place() + ": " + code + " '" + shown +
                          "' cannot be shown on the page: it is not in code page 1252");
    }
    // Comes last, so that an error names the position of the character itself.
    Advance(c);
  }

  [[noreturn]] void Invalid(const char* encoding) const {
    throw DocumentError(Place() + ": is not valid " + encoding);
  }

  PageText Finish() { return std::move(text_); }

 private:
  std::string Place() const {
    return std::string(name_) + ":" + std::to_string(line_) + ":" + std::to_string(column_);
  }

  void Advance(char32_t c) {
    // The LF of a CR LF pair is passed over, as the CR has already started the new line.
    if (c == '\n' && afterCR_) {
      afterCR_ = false;
      return;
    }
    afterCR_ = c == '\r';
    if (c == '\n' || c == '\r') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
  }

  std::string_view name_;
  const TextOptions& options_;
  PageText text_;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  bool afterCR_ = false;
};

}  // namespace

PageText PageTextOf(std::string_view name, std::string_view bytes, const TextOptions& options) {
  Encoding encoding = Encoding::Utf8;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = Encoding::Utf16LE;
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = Encoding::Utf16BE;
    bytes.remove_prefix(2);
  } else if (!IsValidUtf8(bytes)) {
    // Returned before a writer exists, so nothing is replaced or refused here; undefined bytes are
    // left for IsPlainText to reject.
    return PageText{std::string(bytes), 0};  // code page 1252, as it is
  }

  PageTextWriter writer(name, options);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> c = encoding == Encoding::Utf8
                                          ? NextUtf8(bytes, at)
                                          : NextUtf16(bytes, at, encoding == Encoding::Utf16BE);
    // Reached only after a byte order mark, since unmarked text has passed IsValidUtf8.
    // ReplaceUnprintable has no effect on such bytes.
    if (!c) writer.Invalid(encoding == Encoding::Utf8 ? "UTF-8" : "UTF-16");
    writer.Put(*c);
  }
  return writer.Finish();
}

}  // namespace hylafax
