// The tokens of the text form, with the line and column each begins at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "FormData.h"

namespace vcl::form {

enum class TTokenKind : std::uint8_t {
  End,
  Identifier,  // letters, digits and _, parts joined by dots: Font.Name; &end is escaped
  Integer,     // decimal or $hexadecimal
  Float,       // with a point, an exponent or a suffix s, c or d
  String,      // quoted runs and #nnn character codes, side by side
  Symbol,      // one of = : [ ] ( ) { } < > , +
};

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  TFormPlace Place;
  // Identifier, symbol, the number without its suffix, or a string's characters when none is
  // beyond 8 bits.
  AnsiString Text;
  char Suffix = 0;  // a float's suffix in lower case, or 0
  std::int64_t Integer = 0;
  bool Wide = false;     // a character of the string is beyond 8 bits: they are in Units
  std::u16string Units;  // a wide string's characters
  bool Escaped = false;  // an identifier written after &: never a keyword, False, True, nil or Null

  bool Is(char symbol) const {
    return Kind == TTokenKind::Symbol && Text.size() == 1 && Text[0] == symbol;
  }
  // The identifier, compared case-insensitively, and not escaped.
  bool IsKeyword(const char* keyword) const;
};

class TTextFormLexer {
 public:
  // firstLine is the number of the text's first line, for text cut from a longer one.
  explicit TTextFormLexer(std::string_view text, std::uint64_t firstLine = 1);

  const TToken& Current() const { return token_; }
  // The current token, moved out; Next() must follow.
  TToken Take() { return std::move(token_); }
  void Next();
  // Right after a '{' token: the hexadecimal digits up to '}' as bytes. The next token follows
  // the '}'.
  AnsiString ReadBinary();

  [[noreturn]] void Fail(const TFormPlace& place, const AnsiString& what) const;
  // Names the property in messages while it is read; empty for none.
  void SetProperty(const AnsiString& name) { property_ = name; }
  const AnsiString& Property() const { return property_; }

 private:
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  TFormPlace Here() const { return TFormPlace::At(line_, pos_ - line_start_ + 1); }
  void SkipBlanks();
  void Advance();
  void LexIdentifier();
  void LexNumber();
  void LexString();

  std::string_view text_;
  size_t pos_ = 0;
  std::uint64_t line_;
  size_t line_start_ = 0;
  TToken token_;
  AnsiString property_;
};

}  // namespace vcl::form
