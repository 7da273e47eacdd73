/*
 * Reads a JSON text into a tree of Value objects by recursive descent: Parse runs a Reader, whose
 * Next calls itself for members and items and String for names and texts. All of them advance the
 * one position pos_, and a failure throws ParseError with that byte position, so no partial tree
 * gets out. Strings come back as 8-bit text, one byte for each character up to U+00FF, which
 * undoes what AppendQuoted writes.
 */
#include "JsonValue.h"

namespace winfax::json {

namespace {

// Bounds the recursion, so that a deeply nested text ends in a ParseError and not in a stack
// overflow. The outermost value has depth 0, so a value at depth 33 is the first refused.
constexpr int kMaxDepth = 32;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Value Document() {
    Value value = Next(0);
    Space();
    // Blanks may follow the value, but nothing else.
    if (pos_ != text_.size()) Fail("more after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ParseError("at byte " + std::to_string(pos_) + ": " + what);
  }
  void Space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }
  // Skips blanks even when c does not follow, which is harmless as the callers allow blanks there.
  bool Take(char c) {
    Space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("'") + c + "' expected");
  }
  // Looks at no character after the word: in "truex" it takes "true", and the caller then fails at
  // the x.
  bool Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  Value Next(int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    Space();
    if (pos_ == text_.size()) Fail("a value expected");
    Value value;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.Type = Value::Kind::Object;
      // The empty object is settled before the loop, so that after a comma a name must follow:
      // {"a":1,} fails in String.
      if (Take('}')) return value;
      do {
        Space();
        std::string name = String();
        Expect(':');
        // Names and Members run in parallel, the same index for a name and its value; Find relies
        // on it. A repeated name is kept twice.
        value.Names.push_back(std::move(name));
        value.Members.push_back(Next(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++pos_;
      value.Type = Value::Kind::Array;
      if (Take(']')) return value;
      do value.Items.push_back(Next(depth + 1));
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.Type = Value::Kind::String;
      value.Text = String();
    } else if (Word("true")) {
      value.Type = Value::Kind::Bool;
      value.Boolean = true;
    } else if (Word("false")) {
      value.Type = Value::Kind::Bool;
    } else if (Word("null")) {
      value.Type = Value::Kind::Null;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // The number stays as it was written, with no conversion; the loop looks at which characters
      // come, not at their order.
      const size_t start = pos_;
      while (pos_ < text_.size() &&
             std::string_view("+-.eE0123456789").find(text_[pos_]) != std::string_view::npos)
        ++pos_;
      value.Type = Value::Kind::Number;
      value.Text = std::string(text_.substr(start, pos_ - start));
    } else {
      Fail("a value expected");
    }
    return value;
  }

  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail("four hex digits expected");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      // Each digit moves the earlier ones up four bits: "00e9" ends as 0xE9.
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        v |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        v |= static_cast<unsigned>(h - 'A' + 10);
      else
        Fail("a hex digit expected");
    }
    return v;
  }

  std::string String() {
    // Next calls this for a member's name without having looked at the character, so the opening
    // quote is checked here.
    if (pos_ >= text_.size() || text_[pos_] != '"') Fail("a string expected");
    ++pos_;
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("the string does not end");
      // Unsigned, because as a negative char a byte from 0x80 up would pass for a control
      // character below.
      const auto b = static_cast<unsigned char>(text_[pos_++]);
      if (b == '"') return out;
      if (b < 0x20) Fail("a control character in a string");
      if (b == '\\') {
        if (pos_ >= text_.size()) Fail("the string does not end");
        const char e = text_[pos_++];
        switch (e) {
          case '"':
          case '\\':
          case '/':
            out += e;
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'u': {
            const unsigned code = Hex4();
            // A character becomes one byte of out, and a larger code would lose its upper bits in
            // the cast.
            if (code > 0xFF) Fail("a character beyond U+00FF");
            out += static_cast<char>(code);
            break;
          }
          default:
            Fail("an unknown escape");
        }
      } else if (b >= 0x80) {
        // U+0080..U+00FF as UTF-8: two bytes, C2 or C3 first.
        if ((b != 0xC2 && b != 0xC3) || pos_ >= text_.size() ||
            (static_cast<unsigned char>(text_[pos_]) & 0xC0) != 0x80)
          Fail("a character beyond U+00FF");
        // The lead byte gives the top two bits, the next byte the lower six: C3 A9 becomes 0xC0 |
        // 0x29, which is 0xE9.
        out += static_cast<char>(((b & 0x03) << 6) |
                                 (static_cast<unsigned char>(text_[pos_++]) & 0x3F));
      } else {
        out += static_cast<char>(b);
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// The first of several equal names wins. The pointer leads into this value's own Members, so it is
// good only as long as they stay unchanged; a value without names gives null.
const Value* Value::Find(std::string_view name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == name) return &Members[i];
  return nullptr;
}

Value Parse(std::string_view text) { return Reader(text).Document(); }

}  // namespace winfax::json
