/*
 * Turns the text of a form into tokens, holding one at a time: the constructor reads the first,
 * and each Next replaces token_ with the following one and leaves pos_ just past it. Next chooses
 * a Lex method from the first character or two; at the end of the text the token stays as
 * default-constructed. Lines are counted only in Advance, so code that moves pos_ directly must
 * not cross a line end. ReadBinary works on raw characters instead of tokens, so it has to be
 * called while the opening brace is still the current token.
 */
#include "TextFormLexer.h"

#include <algorithm>
#include <array>

#include <vcl/FormConversion.h>

#include "../Identifiers.h"

namespace vcl::form {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The value of each byte as a hexadecimal digit, -1 where it is none: looked up, since a form's
// binary data is hundreds of thousands of digits.
constexpr std::array<signed char, 256> kHexDigits = [] {
  std::array<signed char, 256> digits{};
  digits.fill(-1);
  for (int i = 0; i < 10; ++i) digits['0' + i] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    digits['A' + i] = static_cast<signed char>(10 + i);
    digits['a' + i] = static_cast<signed char>(10 + i);
  }
  return digits;
}();
// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }
// NUL is excluded, so it is reported as an unexpected character; other control characters pass as
// blanks.
bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// The longest number we read: far more digits than any format holds.
constexpr size_t kMaxNumberLength = 1000;
}  // namespace

// An identifier written with a leading & never matches, so a name may be spelled like a keyword.
bool TToken::IsKeyword(const char* keyword) const {
  return Kind == TTokenKind::Identifier && !Escaped && detail::SameText(Text, keyword);
}

TTextFormLexer::TTextFormLexer(std::string_view text, std::uint64_t firstLine)
    : text_(text), line_(firstLine) {
  Next();
}

void TTextFormLexer::Fail(const TFormPlace& place, const AnsiString& what) const {
  AnsiString message = "Invalid text form at " + place.Describe();
  if (!property_.empty()) message += " (property " + property_ + ")";
  throw EParserError(message + ": " + what);
}

void TTextFormLexer::Advance() {
  const char c = text_[pos_++];
  // The CR of a CR LF pair is passed over and its LF counts the line, so the pair counts once; a
  // lone CR counts too.
  if (c == '\n' || (c == '\r' && At(pos_) != '\n')) {
    ++line_;
    line_start_ = pos_;
  }
}

void TTextFormLexer::SkipBlanks() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) Advance();
}

void TTextFormLexer::Next() {
  SkipBlanks();
  // A fresh token, so that no Escaped, Wide or Suffix carries over from the previous one.
  token_ = TToken{};
  token_.Place = Here();
  if (pos_ >= text_.size()) return;
  const char c = text_[pos_];
  if (detail::IsIdentifierStart(c)) return LexIdentifier();
  if (c == '&' && detail::IsIdentifierStart(At(pos_ + 1))) {
    // The & stays out of Text, but Place still points at it.
    ++pos_;
    token_.Escaped = true;
    return LexIdentifier();
  }
  if (IsDigit(c) || c == '$' || (c == '-' && IsDigit(At(pos_ + 1)))) return LexNumber();
  if (c == '\'' || c == '#') return LexString();
  if (AnsiString("=:[](){}<>,+").find(c) != AnsiString::npos) {
    token_.Kind = TTokenKind::Symbol;
    token_.Text = AnsiString(1, c);
    ++pos_;
    return;
  }
  const auto code = static_cast<unsigned char>(c);
  Fail(token_.Place, code > ' ' && code < 127 ? "unexpected character " + AnsiString(1, c)
                                              : "unexpected character #" + IntToStr(code));
}

void TTextFormLexer::LexIdentifier() {
  const size_t start = pos_;
  for (;;) {
    while (detail::IsIdentifierChar(At(pos_))) ++pos_;
    // A dot joins only when another name follows, so Font.Name is a single token, and the length
    // limit below applies to the whole of it.
    if (At(pos_) != '.' || !detail::IsIdentifierStart(At(pos_ + 1))) break;
    ++pos_;
  }
  if (pos_ - start > kMaxNameLength)
    Fail(token_.Place, "the identifier of " + IntToStr(static_cast<std::int64_t>(pos_ - start)) +
                           " characters is longer than " +
                           IntToStr(static_cast<std::int64_t>(kMaxNameLength)));
  token_.Kind = TTokenKind::Identifier;
  token_.Text = AnsiString(text_.substr(start, pos_ - start));
}

void TTextFormLexer::LexNumber() {
  const size_t start = pos_;
  bool isFloat = false;
  if (At(pos_) == '$') {
    ++pos_;
    std::uint64_t value = 0;
    size_t digits = 0;
    for (; HexDigit(At(pos_)) >= 0; ++pos_, ++digits)
      value = (value << 4) | static_cast<std::uint64_t>(HexDigit(At(pos_)));
    if (digits == 0) Fail(token_.Place, "expected hexadecimal digits after $");
    // Digits are counted, not significant ones, so leading zeros can exceed the limit too. All 64
    // bits are usable: $FFFFFFFFFFFFFFFF gives -1.
    if (digits > 16) Fail(token_.Place, "the integer does not fit in 64 bits");
    if (detail::IsIdentifierChar(At(pos_))) Fail(token_.Place, "invalid number");
    token_.Kind = TTokenKind::Integer;
    token_.Integer = static_cast<std::int64_t>(value);
    token_.Text = AnsiString(text_.substr(start, pos_ - start));
    return;
  }
  if (At(pos_) == '-') ++pos_;
  while (IsDigit(At(pos_))) ++pos_;
  if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
    isFloat = true;
    ++pos_;
    while (IsDigit(At(pos_))) ++pos_;
  }
  const char e = At(pos_);
  const char sign = At(pos_ + 1);
  // An e without digits after it is not taken as an exponent; 1e then fails below as an invalid
  // number.
  if ((e == 'E' || e == 'e') &&
      (IsDigit(sign) || ((sign == '+' || sign == '-') && IsDigit(At(pos_ + 2))))) {
    isFloat = true;
    pos_ += 2;
    while (IsDigit(At(pos_))) ++pos_;
  }
  // Taken before the suffix is looked at: 12s gives Text 12, Suffix s and kind Float, even without
  // a fraction.
  token_.Text = AnsiString(text_.substr(start, pos_ - start));
  const char suffix = static_cast<char>(At(pos_) | 0x20);
  if ((suffix == 's' || suffix == 'c' || suffix == 'd') &&
      !detail::IsIdentifierChar(At(pos_ + 1))) {
    token_.Suffix = suffix;
    isFloat = true;
    ++pos_;
  }
  if (detail::IsIdentifierChar(At(pos_))) Fail(token_.Place, "invalid number");
  if (pos_ - start > kMaxNumberLength) Fail(token_.Place, "the number is too long");
  token_.Kind = isFloat ? TTokenKind::Float : TTokenKind::Integer;
  if (isFloat) return;
  // Accumulate as a negative number, which reaches one further than a positive one.
  const bool negative = token_.Text[0] == '-';
  std::int64_t value = 0;
  for (size_t i = negative ? 1 : 0; i < token_.Text.size(); ++i) {
    const int digit = token_.Text[i] - '0';
    // Division truncates toward zero, which makes this the exact bound. With value at
    // -922337203685477580, a digit 8 passes and gives INT64_MIN, while a 9 moves the bound to
    // -922337203685477579 and fails.
    if (value < (INT64_MIN + digit) / 10) Fail(token_.Place, "the integer does not fit in 64 bits");
    value = value * 10 - digit;
  }
  if (!negative && value == INT64_MIN) Fail(token_.Place, "the integer does not fit in 64 bits");
  token_.Integer = negative ? value : -value;
}

// Quoted runs and # codes that touch form one token, so 'a'#13'b' is three characters; a blank or
// a + ends it.
void TTextFormLexer::LexString() {
  token_.Kind = TTokenKind::String;
  // Narrow until a character beyond 8 bits comes.
  auto add = [this](std::uint32_t code) {
    // Earlier bytes become one unit each, and from then on only Units is filled: 'a'#8364 ends as
    // units 0061 20AC with Text empty.
    if (code > 0xFF && !token_.Wide) {
      token_.Wide = true;
      token_.Units.reserve(token_.Text.size() + 1);
      for (char c : token_.Text)
        token_.Units += static_cast<char16_t>(static_cast<unsigned char>(c));
      token_.Text.clear();
    }
    if (token_.Wide)
      token_.Units += static_cast<char16_t>(code);
    else
      token_.Text += static_cast<char>(code);
  };
  for (;;) {
    const char c = At(pos_);
    if (c == '\'') {
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n')
          Fail(token_.Place, "the string does not end on its line");
        if (text_[pos_] == '\'') {
          // Of a doubled quote the first is skipped and the second added as a character.
          if (At(pos_ + 1) != '\'') break;
          ++pos_;
        }
        add(static_cast<unsigned char>(text_[pos_++]));
      }
      ++pos_;
    } else if (c == '#') {
      const TFormPlace at = Here();
      ++pos_;
      const bool hex = At(pos_) == '$';
      if (hex) ++pos_;
      std::uint32_t code = 0;
      size_t digits = 0;
      for (;; ++pos_, ++digits) {
        const int d = hex ? HexDigit(At(pos_)) : (IsDigit(At(pos_)) ? At(pos_) - '0' : -1);
        if (d < 0) break;
        // Capping at 10000 hex keeps a long run of digits from wrapping around to a valid code;
        // once reached, the cap holds, and the check below refuses it.
        code = std::min<std::uint32_t>(code * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d),
                                       0x10000u);
      }
      if (digits == 0) Fail(at, "expected a character code after #");
      if (code > 0xFFFF) Fail(at, "the character code is beyond 65535");
      add(code);
    } else {
      break;
    }
  }
}

AnsiString TTextFormLexer::ReadBinary() {
  const TFormPlace start = token_.Place;
  // Sized once for every digit up to the next }, then cut to what was read.
  const size_t close = text_.find('}', pos_);
  const size_t limit = close == std::string_view::npos ? text_.size() : close;
  // Each byte uses two characters before the brace, so this is never too small; blanks only make
  // it too large. The seven characters of " 0A FF " reserve 3 bytes, and 2 remain.
  AnsiString bytes((limit - pos_) / 2, '\0');
  size_t size = 0;
  for (;;) {
    SkipBlanks();
    if (pos_ >= text_.size()) Fail(start, "the binary data does not end with }");
    if (text_[pos_] == '}') break;
    // A run of digits, taken two at a time as they are read.
    const size_t runStart = pos_;
    for (; pos_ + 1 < text_.size(); pos_ += 2) {
      const int high = HexDigit(text_[pos_]), low = HexDigit(text_[pos_ + 1]);
      // A non-digit is -1, which makes the combined value negative whichever of the two it is.
      if ((high | low) < 0) break;
      bytes[size++] = static_cast<char>((high << 4) | low);
    }
    // A digit left over here has no partner. Pairs cannot be split by blanks or line ends, so "0
    // A" is refused; the error points at the start of the run.
    if (HexDigit(At(pos_)) >= 0) {
      pos_ = runStart;
      Fail(Here(), "an odd number of hexadecimal digits");
    }
    if (pos_ == runStart) Fail(Here(), "expected hexadecimal digits or }");
  }
  bytes.resize(size);
  // Steps over the closing brace, so that the current token becomes the one after the data.
  ++pos_;
  Next();
  return bytes;
}

}  // namespace vcl::form
