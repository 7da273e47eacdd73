/*
 * Tells plain text from other data and lays it out as PostScript in a fixed-width font. Each line
 * has its tabs expanded, is wrapped to the page width, and moves y down one leading per piece; a
 * piece that would fall below the margin starts a new page. A single 0x1A at the end, the DOS
 * end-of-file mark, is dropped both when testing and when laying out.
 */
#include <hylafax/Document.h>

#include "PostScriptPages.h"

namespace hylafax {
namespace {

using detail::Font;

constexpr int kSize = 10;
constexpr int kLeading = 12;
constexpr int kTabStop = 8;
constexpr char kFormFeed = '\f';

// A tab fills up to the next multiple of 8 columns: after "ab" it becomes 6 spaces, at a stop
// already 8.
std::string ExpandTabs(std::string_view line) {
  std::string out;
  for (const char c : line) {
    if (c == '\t')
      out.append(kTabStop - out.size() % kTabStop, ' ');
    else
      out += c;
  }
  return out;
}

}  // namespace

bool IsPlainText(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  if (bytes.empty()) return false;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    const bool control = c < 0x20 || c == 0x7F;
    if (control && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
    // These five bytes are undefined in code page 1252.
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return false;
  }
  return true;
}

Document TextDocument(std::string name, std::string_view text, Paper paper) {
  if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  const int columns = detail::MonoColumns(paper.Width - 2 * detail::kMargin, kSize);
  const int top = paper.Height - detail::kMargin - kSize;
  const int bottom = detail::kMargin;

  detail::PostScriptPages pages(paper);
  int y = top;
  const auto newPage = [&] {
    pages.EndPage();
    y = top;
  };
  std::size_t pos = 0;
  while (pos <= text.size()) {
    // One line up to CR LF, LF, CR or a form feed.
    std::size_t end = text.find_first_of("\r\n\f", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = ExpandTabs(text.substr(pos, end - pos));
    const bool lastLine = end == text.size();
    // A line end that closes the text leaves an empty last line, which takes no space.
    if (!(lastLine && line.empty())) {
      for (const std::string& piece : detail::WrapLine(line, columns)) {
        if (y < bottom) newPage();
        if (!piece.empty()) pages.Show(Font::Mono, kSize, detail::kMargin, y, piece);
        y -= kLeading;
      }
    }
    if (lastLine) break;
    if (text[end] == kFormFeed) {
      // The form feed ends the line it is on and its page.
      newPage();
      pos = end + 1;
      continue;
    }
    // CR LF is passed over as one line end, not two.
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return Document{std::move(name), DocumentFormat::PostScript, pages.Finish()};
}

}  // namespace hylafax
