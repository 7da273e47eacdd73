#include "JsonPlace.h"

#include <cstdint>
#include <set>

namespace faxbridge_cli {
namespace {

// Walks a well-formed JSON text.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : text_(text) {}

  std::size_t at = 0;

  void SkipSpace() {
    while (at < text_.size() &&
           (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r'))
      ++at;
  }
  bool Peek(char c) {
    SkipSpace();
    return at < text_.size() && text_[at] == c;
  }

  // Past a string starting at its quote; its characters decoded (escapes kept as written).
  std::string String() {
    std::string raw;
    ++at;
    while (at < text_.size() && text_[at] != '"') {
      if (text_[at] == '\\') raw += text_[at++];
      if (at < text_.size()) raw += text_[at++];
    }
    ++at;
    return raw;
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
      while (!Peek(close) && at < text_.size()) {
        if (c == '{') {
          SkipSpace();
          String();
          Peek(':');
          ++at;
        }
        SkipValue();
        if (Peek(',')) ++at;
      }
      ++at;
    } else {
      while (at < text_.size() && text_[at] != ',' && text_[at] != '}' && text_[at] != ']' &&
             text_[at] != ' ' && text_[at] != '\n' && text_[at] != '\r' && text_[at] != '\t')
        ++at;
    }
  }

  // Into the member of key (at its value); false when there is none. keyAt: where its key is.
  bool Member(const std::string& key, std::size_t& keyAt) {
    if (!Peek('{')) return false;
    ++at;
    while (!Peek('}') && at < text_.size()) {
      SkipSpace();
      keyAt = at;
      const bool match = String() == key;  // keys of a job file are plain names
      Peek(':');
      ++at;
      SkipSpace();
      if (match) return true;
      SkipValue();
      if (Peek(',')) ++at;
    }
    return false;
  }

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

  // Past one value, stopping at the first member whose key its object already had.
  std::optional<RepeatedKey> RepeatedKeyIn(const JsonPath& path) {
    SkipSpace();
    if (at >= text_.size() || (text_[at] != '{' && text_[at] != '[')) {
      SkipValue();
      return std::nullopt;
    }
    const bool object = text_[at] == '{';
    const char close = object ? '}' : ']';
    ++at;
    std::set<std::string> keys;
    for (std::size_t index = 0; !Peek(close) && at < text_.size(); ++index) {
      JsonPath inner = path;
      if (object) {
        SkipSpace();
        const std::size_t keyAt = at;
        const std::string key = String();
        inner.emplace_back(key);
        if (!keys.insert(key).second) return RepeatedKey{inner, keyAt};
        Peek(':');
        ++at;
      } else {
        inner.emplace_back(index);
      }
      if (auto repeated = RepeatedKeyIn(inner)) return repeated;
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
        at += unicode ? 6 : 2;
        // A surrogate pair is one character.
        if (unicode && at + 1 < text_.size() && text_[at] == '\\' && text_[at + 1] == 'u' &&
            (text_[at - 4] == 'd' || text_[at - 4] == 'D'))
          at += 6;
      } else {
        ++at;
        while (at < text_.size() && (static_cast<std::uint8_t>(text_[at]) & 0xC0) == 0x80) ++at;
      }
    }
  }

 private:
  const std::string& text_;
};

}  // namespace

std::optional<RepeatedKey> FirstRepeatedKey(const std::string& text) {
  Scanner scan(text);
  return scan.RepeatedKeyIn({});
}

std::string PathName(const JsonPath& path) {
  std::string name;
  for (const JsonStep& step : path) {
    if (const auto* key = std::get_if<std::string>(&step))
      name += (name.empty() ? "" : ".") + *key;
    else
      name += "[" + std::to_string(std::get<std::size_t>(step)) + "]";
  }
  return name.empty() ? "the job" : name;
}

std::string LineAndColumn(const std::string& text, std::size_t offset) {
  std::size_t line = 1, column = 1;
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
  std::size_t keyAt = 0;
  for (const JsonStep& step : path) {
    const bool found = std::holds_alternative<std::string>(step)
                           ? scan.Member(std::get<std::string>(step), keyAt)
                           : scan.Element(std::get<std::size_t>(step));
    if (!found) return 0;
  }
  scan.SkipSpace();
  if (atKey) return keyAt;
  if (character >= 0 && scan.Peek('"')) scan.IntoString(static_cast<std::size_t>(character));
  return scan.at;
}

}  // namespace faxbridge_cli
