/*
 * Lays out a fax cover page as PostScript: a title, the labelled fields that have a value, then
 * the free lines under a rule. One cursor, y, runs down the page through all of it, and a piece of
 * text that would fall below the bottom limit first ends the page. The template contributes just
 * its file name, printed in the foot of each page.
 */
#include <hylafax/Document.h>

#include "PostScriptPages.h"

namespace hylafax {
namespace {

using detail::Font;
using detail::kMargin;

constexpr int kTitleSize = 36;
constexpr int kLabelSize = 11;
constexpr int kValueSize = 11;
constexpr int kLeading = 15;
constexpr int kValueX = 160;
constexpr int kFootSize = 8;

// The last part of a template's path, whichever separator it uses.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Document CoverPageDocument(const CoverPage& page) {
  const int right = page.Page.Width - kMargin;
  const int top = page.Page.Height - kMargin;
  // The foot is printed at kMargin in kFootSize, so body text stops two foot sizes higher, at 54 +
  // 16 = 70 points, to stay clear of it.
  const int bottom = kMargin + 2 * kFootSize;
  detail::PostScriptPages pages(page.Page);
  int y = top - kTitleSize;

  const auto foot = [&] {
    if (!page.Template.empty())
      pages.Show(Font::Sans, kFootSize, kMargin, kMargin,
                 "Cover page: " + FileNameOf(page.Template));
  };
  const auto newPage = [&] {
    // The foot must be shown before EndPage, which closes the page it belongs to.
    foot();
    pages.EndPage();
    y = top - kLeading;
  };

  pages.Show(Font::SansBold, kTitleSize, kMargin, y, "FAX");
  y -= kLeading;
  pages.Rule(y);
  y -= 2 * kLeading;

  const std::pair<const char*, const std::string*> fields[] = {
      {"To:", &page.ToName},
      {"Company:", &page.ToCompany},
      {"Fax number:", &page.ToFaxNumber},
      {"From:", &page.From},
      {"Subject:", &page.Subject},
      {"Date:", &page.Date},
      {"Keywords:", &page.Keywords},
  };
  const int valueColumns = detail::MonoColumns(right - kValueX, kValueSize);
  for (const auto& [label, value] : fields) {
    if (value->empty()) continue;
    bool first = true;
    for (const std::string& piece : detail::WrapLine(*value, valueColumns)) {
      // The break is tested before the label is shown, so a label lands on the same page as its
      // first piece.
      if (y < bottom) newPage();
      if (first) pages.Show(Font::SansBold, kLabelSize, kMargin, y, label);
      first = false;
      pages.Show(Font::Mono, kValueSize, kValueX, y, piece);
      y -= kLeading;
    }
  }

  if (!page.Lines.empty()) {
    y -= kLeading / 2;
    pages.Rule(y);
    y -= 2 * kLeading;
    const int columns = detail::MonoColumns(right - kMargin, kValueSize);
    for (const std::string& line : page.Lines) {
      for (const std::string& piece : detail::WrapLine(line, columns)) {
        if (y < bottom) newPage();
        if (!piece.empty()) pages.Show(Font::Mono, kValueSize, kMargin, y, piece);
        y -= kLeading;
      }
    }
  }
  foot();
  return Document{"cover page", DocumentFormat::PostScript, pages.Finish()};
}

}  // namespace hylafax
