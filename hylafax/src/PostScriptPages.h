// Pages of real PostScript text in fonts re-encoded for code page 1252, for the documents we
// lay out ourselves (plain text, cover pages).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <hylafax/Document.h>

namespace hylafax::detail {

inline constexpr int kMargin = 54;

enum class Font { Mono, Sans, SansBold };

// Courier's advance, in thousandths of the font size: every glyph has it.
inline constexpr int kMonoAdvance = 600;

// The characters of a line of monospaced text at `size` points that fit in `width` points.
int MonoColumns(int width, int size);

// Breaks a line into pieces of at most `columns` characters, at the last space of a piece where
// there is one in its second half; an empty line stays one empty piece.
std::vector<std::string> WrapLine(std::string_view line, int columns);

class PostScriptPages {
 public:
  explicit PostScriptPages(Paper paper) : paper_(paper) {}

  // Text at (x, y) from the page's bottom left corner, in points; the text is code page 1252.
  void Show(Font font, int size, int x, int y, std::string_view text);
  // A horizontal rule at y across the text area.
  void Rule(int y);
  void EndPage();
  // The whole document; a page begun but not ended is ended. At least one page.
  std::string Finish();

 private:
  Paper paper_;
  std::string page_;
  std::vector<std::string> pages_;
  bool open_ = false;
};

// A PostScript string literal of code page 1252 text: ( ) \ escaped, bytes outside printable
// ASCII written as octal escapes, control characters as spaces.
std::string StringLiteral(std::string_view text);

}  // namespace hylafax::detail
