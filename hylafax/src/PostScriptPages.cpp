/*
 * Builds a PostScript document from text and rules placed at given points. Show and Rule append
 * short operator lines to the page being written, EndPage moves that page to the finished ones,
 * and Finish puts header, prolog and pages together once the page count is known. The operators F,
 * T and R and the font names used in the pages are defined by the prolog, so the two must change
 * together. WrapLine and MonoColumns let a caller break text to the page width first, as Show does
 * no wrapping itself.
 */
#include "PostScriptPages.h"

#include <array>

namespace hylafax::detail {
namespace {

// The glyph of each byte of code page 1252; the five bytes it leaves undefined and the control
// characters have none.
constexpr std::array<const char*, 128> kUpperHalf = {"Euro",
                                                     nullptr,
                                                     "quotesinglbase",
                                                     "florin",
                                                     "quotedblbase",
                                                     "ellipsis",
                                                     "dagger",
                                                     "daggerdbl",
                                                     "circumflex",
                                                     "perthousand",
                                                     "Scaron",
                                                     "guilsinglleft",
                                                     "OE",
                                                     nullptr,
                                                     "Zcaron",
                                                     nullptr,
                                                     nullptr,
                                                     "quoteleft",
                                                     "quoteright",
                                                     "quotedblleft",
                                                     "quotedblright",
                                                     "bullet",
                                                     "endash",
                                                     "emdash",
                                                     "tilde",
                                                     "trademark",
                                                     "scaron",
                                                     "guilsinglright",
                                                     "oe",
                                                     nullptr,
                                                     "zcaron",
                                                     "Ydieresis",
                                                     "space",
                                                     "exclamdown",
                                                     "cent",
                                                     "sterling",
                                                     "currency",
                                                     "yen",
                                                     "brokenbar",
                                                     "section",
                                                     "dieresis",
                                                     "copyright",
                                                     "ordfeminine",
                                                     "guillemotleft",
                                                     "logicalnot",
                                                     "hyphen",
                                                     "registered",
                                                     "macron",
                                                     "degree",
                                                     "plusminus",
                                                     "twosuperior",
                                                     "threesuperior",
                                                     "acute",
                                                     "mu",
                                                     "paragraph",
                                                     "periodcentered",
                                                     "cedilla",
                                                     "onesuperior",
                                                     "ordmasculine",
                                                     "guillemotright",
                                                     "onequarter",
                                                     "onehalf",
                                                     "threequarters",
                                                     "questiondown",
                                                     "Agrave",
                                                     "Aacute",
                                                     "Acircumflex",
                                                     "Atilde",
                                                     "Adieresis",
                                                     "Aring",
                                                     "AE",
                                                     "Ccedilla",
                                                     "Egrave",
                                                     "Eacute",
                                                     "Ecircumflex",
                                                     "Edieresis",
                                                     "Igrave",
                                                     "Iacute",
                                                     "Icircumflex",
                                                     "Idieresis",
                                                     "Eth",
                                                     "Ntilde",
                                                     "Ograve",
                                                     "Oacute",
                                                     "Ocircumflex",
                                                     "Otilde",
                                                     "Odieresis",
                                                     "multiply",
                                                     "Oslash",
                                                     "Ugrave",
                                                     "Uacute",
                                                     "Ucircumflex",
                                                     "Udieresis",
                                                     "Yacute",
                                                     "Thorn",
                                                     "germandbls",
                                                     "agrave",
                                                     "aacute",
                                                     "acircumflex",
                                                     "atilde",
                                                     "adieresis",
                                                     "aring",
                                                     "ae",
                                                     "ccedilla",
                                                     "egrave",
                                                     "eacute",
                                                     "ecircumflex",
                                                     "edieresis",
                                                     "igrave",
                                                     "iacute",
                                                     "icircumflex",
                                                     "idieresis",
                                                     "eth",
                                                     "ntilde",
                                                     "ograve",
                                                     "oacute",
                                                     "ocircumflex",
                                                     "otilde",
                                                     "odieresis",
                                                     "divide",
                                                     "oslash",
                                                     "ugrave",
                                                     "uacute",
                                                     "ucircumflex",
                                                     "udieresis",
                                                     "yacute",
                                                     "thorn",
                                                     "ydieresis"};

// Indexed by byte minus 0x20, so the order must follow ASCII without a gap: 'A' is 0x41 and takes
// entry 33. The 95 entries cover 0x20 to 0x7E; 0x7F is left out as it has no glyph.
constexpr std::array<const char*, 95> kPrintableAscii = {"space",       "exclam",
                                                         "quotedbl",    "numbersign",
                                                         "dollar",      "percent",
                                                         "ampersand",   "quotesingle",
                                                         "parenleft",   "parenright",
                                                         "asterisk",    "plus",
                                                         "comma",       "hyphen",
                                                         "period",      "slash",
                                                         "zero",        "one",
                                                         "two",         "three",
                                                         "four",        "five",
                                                         "six",         "seven",
                                                         "eight",       "nine",
                                                         "colon",       "semicolon",
                                                         "less",        "equal",
                                                         "greater",     "question",
                                                         "at",          "A",
                                                         "B",           "C",
                                                         "D",           "E",
                                                         "F",           "G",
                                                         "H",           "I",
                                                         "J",           "K",
                                                         "L",           "M",
                                                         "N",           "O",
                                                         "P",           "Q",
                                                         "R",           "S",
                                                         "T",           "U",
                                                         "V",           "W",
                                                         "X",           "Y",
                                                         "Z",           "bracketleft",
                                                         "backslash",   "bracketright",
                                                         "asciicircum", "underscore",
                                                         "grave",       "a",
                                                         "b",           "c",
                                                         "d",           "e",
                                                         "f",           "g",
                                                         "h",           "i",
                                                         "j",           "k",
                                                         "l",           "m",
                                                         "n",           "o",
                                                         "p",           "q",
                                                         "r",           "s",
                                                         "t",           "u",
                                                         "v",           "w",
                                                         "x",           "y",
                                                         "z",           "braceleft",
                                                         "bar",         "braceright",
                                                         "asciitilde"};

// The names returned here are those the prolog gives its re-encoded fonts, not the base fonts. A
// new font needs a case here and a matching ReEncode line in Prolog, and a new base font also
// belongs among the needed resources in Finish.
const char* FontName(Font font) {
  switch (font) {
    case Font::Mono:
      return "/Courier-1252";
    case Font::Sans:
      return "/Helvetica-1252";
    case Font::SansBold:
      return "/Helvetica-Bold-1252";
  }
  return "/Courier-1252";
}

// The rule runs across the text area of a page `width` points wide.
std::string Prolog(int width) {
  std::string out = "%%BeginProlog\n/Encoding-1252 [";
  // A PostScript encoding array has one glyph name for each of the 256 byte values, so bytes
  // without a glyph must still take their place; skipping one would shift the names after it.
  for (int c = 0; c < 256; ++c) {
    const char* name = nullptr;
    if (c >= 0x20 && c < 0x7F) name = kPrintableAscii[c - 0x20];
    // The upper table starts at 0x80, so 0xE9 takes entry 105, eacute. Bytes 0x00 to 0x1F and 0x7F
    // match neither range and keep the null name, written as .notdef.
    if (c >= 0x80) name = kUpperHalf[c - 0x80];
    out += c % 8 == 0 ? "\n" : " ";
    out += '/';
    out += name ? name : ".notdef";
  }
  // ReEncode takes the new name and the base name from the stack. It copies the base font's
  // dictionary except FID, which belongs to the font already defined and must not be carried over,
  // sets the 1252 encoding in the copy and registers it under the new name. T expects the string,
  // x and y; F expects a font name and a size, and swaps them round findfont to get the order
  // scalefont wants. R expects just y: on a page 612 points wide it draws from x = 54 for 612 -
  // 108 = 504 points.
  out +=
      "\n] def\n"
      "/ReEncode { findfont dup length dict begin\n"
      "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
      "  /Encoding Encoding-1252 def currentdict end definefont pop } bind def\n"
      "/Courier-1252 /Courier ReEncode\n"
      "/Helvetica-1252 /Helvetica ReEncode\n"
      "/Helvetica-Bold-1252 /Helvetica-Bold ReEncode\n"
      "/T { moveto show } bind def\n"
      "/F { exch findfont exch scalefont setfont } bind def\n"
      "/R { newpath " +
      std::to_string(kMargin) + " exch moveto " + std::to_string(width - 2 * kMargin) +
      " 0 rlineto 0.75 setlinewidth stroke } bind def\n"
      "%%EndProlog\n";
  return out;
}

}  // namespace

// Multiplies before dividing so that the fraction is lost only at the end, rounding down to whole
// characters: 504 points at size 10 give 504000 / 6000 = 84, at size 11 504000 / 6600 = 76. The
// size must not be zero; a width of zero or less gives no positive count, which WrapLine allows
// for.
int MonoColumns(int width, int size) { return width * 1000 / (kMonoAdvance * size); }

// Counts bytes, which equal columns because code page 1252 has one byte for each character; UTF-8
// text could be cut inside a character. The result has at least one piece.
std::vector<std::string> WrapLine(std::string_view line, int columns) {
  std::vector<std::string> pieces;
  // A count of zero or less becomes 1, as a width of 0 would remove nothing in the hard cut below
  // and the loop would not end.
  const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
  while (line.size() > width) {
    // The search starts at index width, one past the last column, because a space there is dropped
    // and the piece still fits: "hello brave world" in 11 columns finds the space at 11 and gives
    // "hello brave" and "world".
    std::size_t cut = line.rfind(' ', width);
    // A space in the first half would leave the piece mostly empty, so the word is split instead:
    // "ab cdefghijklm" in 10 columns has its space at 2, below 5, and becomes "ab cdefghi" and
    // "jklm".
    if (cut == std::string_view::npos || cut < width / 2) {
      pieces.emplace_back(line.substr(0, width));
      line.remove_prefix(width);
    } else {
      pieces.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut + 1);
    }
  }
  pieces.emplace_back(line);
  return pieces;
}

std::string StringLiteral(std::string_view text) {
  std::string out = "(";
  for (const char ch : text) {
    // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and pass as
    // a control character.
    const auto c = static_cast<unsigned char>(ch);
    // An unbalanced parenthesis would end the string early or run it on, and a bare backslash
    // would start an escape, so each gets a backslash before it.
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      // A space in place of the control character keeps the column count that WrapLine worked
      // with.
      out += ' ';
    } else if (c < 0x7F) {
      out += ch;
    } else {
      // Two, three and three bits make the digits: 0xE9 is written as \351. All three digits are
      // written even for small values, since a shorter escape would take in a digit that follows
      // it in the text.
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    }
  }
  out += ')';
  return out;
}

// Each call names its font again, so a piece does not depend on the calls before it: Hello in size
// 10 becomes "/Courier-1252 10 F (Hello) 54 728 T". The text is not checked against the page edge.
void PostScriptPages::Show(Font font, int size, int x, int y, std::string_view text) {
  open_ = true;
  page_ += FontName(font);
  page_ += ' ' + std::to_string(size) + " F " + StringLiteral(text) + ' ' + std::to_string(x) +
           ' ' + std::to_string(y) + " T\n";
}

void PostScriptPages::Rule(int y) {
  open_ = true;
  page_ += std::to_string(y) + " R\n";
}

// Ends the page even when nothing was placed on it, so a call without a Show or Rule gives a blank
// page.
void PostScriptPages::EndPage() {
  pages_.push_back(std::move(page_));
  // A moved-from string is valid but of unspecified content, so it is cleared before the next page
  // is built in it.
  page_.clear();
  open_ = false;
}

std::string PostScriptPages::Finish() {
  // A page that was just ended is not ended again, which would add a blank one; with no page at
  // all, one blank page is made. The page must be closed before the header is written, as %%Pages
  // takes its number from pages_.
  if (open_ || pages_.empty()) EndPage();
  std::string out =
      "%!PS-Adobe-3.0\n"
      "%%Creator: faxbridge\n"
      "%%Pages: " +
      std::to_string(pages_.size()) +
      "\n"
      "%%BoundingBox: 0 0 " +
      std::to_string(paper_.Width) + ' ' + std::to_string(paper_.Height) +
      "\n"
      "%%DocumentNeededResources: font Courier Helvetica Helvetica-Bold\n"
      "%%EndComments\n";
  out += Prolog(paper_.Width);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // save and restore undo each page's font and graphics settings, so that no page depends on the
    // one before; restore leaves the marks on the page, and showpage then prints them.
    out += "%%Page: " + number + ' ' + number + "\nsave\n" + pages_[i] + "restore showpage\n";
  }
  out += "%%Trailer\n%%EOF\n";
  pages_.clear();
  return out;
}

}  // namespace hylafax::detail
