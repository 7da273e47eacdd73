/*
 * Finds places in a JSON text by walking its raw bytes, so that errors about parsed values can
 * still point into the source. Scanner keeps one cursor, at, which its methods move; they call one
 * another in the order of the grammar and leave the cursor just past what they read. ValueOffset
 * follows a path with Member and Element, and FirstRepeatedKey descends through the whole text.
 * Both expect well-formed JSON, whereas FirstTooDeep counts brackets without a Scanner and takes
 * any text. LineAndColumn and PathName turn the results into words for a message.
 */
#include "JsonPlace.h"

#include <cstdint>
#include <set>

#include <vcl/SysUtils.h>

namespace faxbridge_cli {
namespace {

// Walks a well-formed JSON text.
class Scanner {
 public:
  // Keeps a reference, not a copy: the text must outlive the scanner.
  explicit Scanner(const std::string& text) : text_(text) {}

  // May end up past the end of a text that is cut off, so reads are preceded by a test against the
  // size.
  std::size_t at = 0;

  void SkipSpace() {
    while (at < text_.size() &&
           (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r'))
      ++at;
  }
  // Skips white space even when the answer is false. Other methods call it for that effect alone,
  // as before the colon of a member, and then step over the character themselves.
  bool Peek(char c) {
    SkipSpace();
    return at < text_.size() && text_[at] == c;
  }

  // Past a string starting at its quote; its characters with the escapes decoded, as the JSON
  // reader holds them.
  std::string String() {
    std::string value;
    ++at;
    while (at < text_.size() && text_[at] != '"') {
      if (text_[at] != '\\') {
        value += text_[at++];
        continue;
      }
      ++at;
      // A text that ends in a lone backslash has no character left to read.
      if (at >= text_.size()) break;
      const char escape = text_[at++];
      switch (escape) {
        case 'b':
          value += '\b';
          break;
        case 'f':
          value += '\f';
          break;
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case 'u':
          // Escaped moves at past the four digits, and past a second escape too when both form a
          // surrogate pair.
          vcl::UTF8Encode(Escaped(), value);
          break;
        default:  // " \ /
          value += escape;
      }
    }
    ++at;
    return value;
  }

  // Past one value of any kind.
  void SkipValue() {
    SkipSpace();
    if (at >= text_.size()) return;
    const char c = text_[at];
    if (c == '"') {
      String();
    } else if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at;
      // Peek has skipped the white space, so the size test after it also ends the loop on a text
      // that is cut off.
      while (!Peek(close) && at < text_.size()) {
        if (c == '{') {
          SkipSpace();
          // The key is read as a string so that a colon, comma or bracket inside it is not taken
          // for structure.
          String();
          Peek(':');
          ++at;
        }
        SkipValue();
        if (Peek(',')) ++at;
      }
      ++at;
    } else {
      // Numbers, true, false and null have no end mark of their own; they run up to a delimiter,
      // which is left for the caller. In [12,3] the first value stops at the comma.
      while (at < text_.size() && text_[at] != ',' && text_[at] != '}' && text_[at] != ']' &&
             text_[at] != ' ' && text_[at] != '\n' && text_[at] != '\r' && text_[at] != '\t')
        ++at;
    }
  }

  // Into the member of key (at its value); false when there is none. keyAt: where its key is.
  bool Member(const std::string& key, std::size_t& keyAt) {
    // Compares decoded keys and skips the values in between; the first match wins. In
    // {"a":1,"b":2} the key b sets keyAt to 7 and leaves at on the value at 11. keyAt is
    // overwritten by each key passed, so it means something only after true.
    if (!Peek('{')) return false;
    ++at;
    while (!Peek('}') && at < text_.size()) {
      SkipSpace();
      keyAt = at;
      const bool match = String() == key;
      Peek(':');
      ++at;
      SkipSpace();
      if (match) return true;
      SkipValue();
      if (Peek(',')) ++at;
    }
    return false;
  }

  // Skips index values, each of which must be followed by a comma. In [10,20] index 1 stops at 20,
  // while index 2 finds no comma after 20 and gives false.
  bool Element(std::size_t index) {
    if (!Peek('[')) return false;
    ++at;
    for (std::size_t i = 0; i < index; ++i) {
      SkipValue();
      if (!Peek(',')) return false;
      ++at;
    }
    SkipSpace();
    return true;
  }

  // Past one value, stopping at the first member whose key its object already had. path: the
  // value's own, restored on return.
  std::optional<RepeatedKey> RepeatedKeyIn(JsonPath& path) {
    // Calls itself for each member or element, so the stack grows with the nesting of the text.
    SkipSpace();
    if (at >= text_.size() || (text_[at] != '{' && text_[at] != '[')) {
      SkipValue();
      return std::nullopt;
    }
    const bool object = text_[at] == '{';
    const char close = object ? '}' : ']';
    ++at;
    // One set for each object: the same key in a nested or neighbouring object is no repetition.
    std::set<std::string> keys;
    for (std::size_t index = 0; !Peek(close) && at < text_.size(); ++index) {
      if (object) {
        SkipSpace();
        const std::size_t keyAt = at;
        std::string key = String();
        // Has to come before the key is moved into the path, which leaves the string without a
        // usable value.
        const bool repeated = !keys.insert(key).second;
        path.emplace_back(std::move(key));
        // The result gets a copy of the path, ending in the repeated key, and the offset of its
        // second appearance: {"a":1,"a":2} gives the path a and the offset 7.
        if (repeated) return RepeatedKey{path, keyAt};
        Peek(':');
        ++at;
      } else {
        path.emplace_back(index);
      }
      // A find goes straight up through all levels; the path needs no tidying then, since the
      // result has its own copy.
      if (auto repeated = RepeatedKeyIn(path)) return repeated;
      path.pop_back();
      if (Peek(',')) ++at;
    }
    ++at;
    return std::nullopt;
  }

  // From a string's opening quote to its character'th character.
  void IntoString(std::size_t character) {
    ++at;
    for (std::size_t i = 0; i < character && at < text_.size() && text_[at] != '"'; ++i) {
      if (text_[at] == '\\') {
        const bool unicode = at + 1 < text_.size() && text_[at + 1] == 'u';
        // An escape is passed whole, so that an escaped quote does not end the loop.
        at += unicode ? 6 : 2;
        // A surrogate pair is one character.
        if (unicode && at + 1 < text_.size() && text_[at] == '\\' && text_[at + 1] == 'u' &&
            (text_[at - 4] == 'd' || text_[at - 4] == 'D'))
          at += 6;
      } else {
        // The bytes that continue a UTF-8 sequence belong to the character just passed.
        ++at;
        while (at < text_.size() && (static_cast<std::uint8_t>(text_[at]) & 0xC0) == 0x80) ++at;
      }
    }
  }

  // The code point of a \\u escape whose four digits start at at (a surrogate pair as one),
  // moving at past it; U+FFFD for a lone surrogate.
  char32_t Escaped() {
    char32_t c = Hex4();
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text_.size() && text_[at] == '\\' &&
        text_[at + 1] == 'u') {
      const std::size_t pair = at;
      at += 2;
      const char32_t low = Hex4();
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      // The second escape is no low surrogate, so it is put back to be read as a character of its
      // own.
      at = pair;
    }
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
  }

 private:
  char32_t Hex4() {
    char32_t c = 0;
    // Takes at most four characters and stops at the end of the text; one that is no hex digit
    // counts as 0.
    for (int i = 0; i < 4 && at < text_.size(); ++i, ++at) {
      const char h = text_[at];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : 0;
      c = (c << 4) | static_cast<char32_t>(digit);
    }
    return c;
  }

  const std::string& text_;
};

}  // namespace

std::optional<RepeatedKey> FirstRepeatedKey(const std::string& text) {
  Scanner scan(text);
  JsonPath path;
  return scan.RepeatedKeyIn(path);
}

std::optional<std::size_t> FirstTooDeep(const std::string& text, std::size_t maxDepth) {
  std::size_t depth = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      // Brackets inside strings do not count. The character after a backslash is skipped, so an
      // escaped quote does not close the string; an unclosed string runs to the end of the text.
      for (++at; at < text.size() && text[at] != '"'; ++at)
        if (text[at] == '\\') ++at;
    } else if (c == '{' || c == '[') {
      // Counted before the comparison, so maxDepth levels are still allowed: with 2, the text [[[
      // gives offset 2.
      if (++depth > maxDepth) return at;
    } else if ((c == '}' || c == ']') && depth > 0) {
      // A closing bracket without an opening one is passed over, since depth is unsigned and would
      // wrap round below 0.
      --depth;
    }
  }
  return std::nullopt;
}

std::string PathName(const JsonPath& path) {
  std::string name;
  for (const JsonStep& step : path) {
    // A dot goes before a key only when something precedes it; an index is attached directly.
    if (const auto* key = std::get_if<std::string>(&step))
      name += (name.empty() ? "" : ".") + *key;
    else
      name += "[" + std::to_string(std::get<std::size_t>(step)) + "]";
  }
  return name.empty() ? "the job" : name;
}

std::string LineAndColumn(const std::string& text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  // An offset past the end gives the place just after the last character. In "ab", a line break
  // and "cd", offset 4 is the d, at 2:2.
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

std::size_t ValueOffset(const std::string& text, const JsonPath& path, bool atKey,
                        std::ptrdiff_t character) {
  Scanner scan(text);
  // Stays 0 for a path without a member step.
  std::size_t keyAt = 0;
  for (const JsonStep& step : path) {
    const bool found = std::holds_alternative<std::string>(step)
                           ? scan.Member(std::get<std::string>(step), keyAt)
                           : scan.Element(std::get<std::size_t>(step));
    if (!found) return 0;
  }
  scan.SkipSpace();
  // Element leaves keyAt alone, so for a path that ends in an index this is the key of the last
  // member step before it.
  if (atKey) return keyAt;
  // A character is looked for only in a string; for another kind of value the start of the value
  // is the answer.
  if (character >= 0 && scan.Peek('"')) scan.IntoString(static_cast<std::size_t>(character));
  return scan.at;
}

}  // namespace faxbridge_cli
