// Identifiers, as component names and the names in the text form of a stored component take
// them: a letter or _, then letters, digits and _ (ASCII only).
#pragma once

#include <string_view>

namespace vcl::detail {

inline bool IsIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

inline char FoldedAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// a and b the same but for the case of A to Z (as LowerCase folds it), compared in place:
// names are compared for every property, class and identifier a form or a job names.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldedAscii(a[i]) != FoldedAscii(b[i])) return false;
  return true;
}

// True when s is an identifier; when dotted, identifiers joined by dots count too (Font.Name).
inline bool IsIdentifier(std::string_view s, bool dotted = false) {
  bool start = true;
  for (char c : s) {
    if (start) {
      if (!IsIdentifierStart(c)) return false;
      start = false;
    } else if (c == '.' && dotted) {
      start = true;
    } else if (!IsIdentifierChar(c)) {
      return false;
    }
  }
  return !start;
}

}  // namespace vcl::detail
