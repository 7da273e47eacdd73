#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <vcl/headless/FormText.h>

#include <algorithm>

namespace vcl {

namespace {
// "&Delete" as "[D]elete".
AnsiString ButtonText(const TButton& button) {
  if (!button.Enabled()) return "(" + StripAccessKey(button.Caption()) + ")";
  AnsiString shown;
  const AnsiString& caption = button.Caption();
  bool marked = false;
  for (size_t i = 0; i < caption.size(); ++i) {
    // The first marked letter is bracketed, a doubled mark shows as one, and a mark at the very
    // end stays: "Save && &Exit" becomes "Save & [E]xit".
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && !marked) {
        shown += AnsiString("[") + caption[i] + "]";
        marked = true;
        continue;
      }
    }
    shown += caption[i];
  }
  return shown;
}

AnsiString TrimRight(AnsiString line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void GridText(const TStringGrid& grid, int maxRows, AnsiString& out) {
  // Widths are measured over all rows, including those left out below, so the columns do not shift
  // with the selection.
  std::vector<size_t> widths(static_cast<size_t>(grid.ColCount()), 0);
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c)
      widths[static_cast<size_t>(c)] =
          std::max(widths[static_cast<size_t>(c)], grid.Cells(c, r).size());
  auto row = [&](int r) {
    AnsiString line = r == grid.Row() ? "> " : "  ";
    for (int c = 0; c < grid.ColCount(); ++c) {
      AnsiString cell = grid.Cells(c, r);
      if (c + 1 < grid.ColCount()) cell.resize(widths[static_cast<size_t>(c)] + 2, ' ');
      line += cell;
    }
    out += TrimRight(line) + "\n";
  };
  for (int r = 0; r < grid.FixedRows(); ++r) row(r);
  const int data = grid.RowCount() - grid.FixedRows();
  int first = grid.FixedRows();
  int count = data;
  if (maxRows > 0 && data > maxRows) {
    count = maxRows;
    // Centres the window on the selected row, held within the data rows. With 1 fixed row, 21 rows
    // in all and maxRows 5, row 10 gives first = 8 and the note "rows 8 to 12 of 20"; row 20 gives
    // 18, clamped to 16. The check above keeps the upper bound from falling below the lower one,
    // which clamp requires.
    first = std::clamp(grid.Row() - maxRows / 2, grid.FixedRows(), grid.RowCount() - maxRows);
  }
  for (int r = first; r < first + count; ++r) row(r);
  if (count < data)
    out += "  (rows " + IntToStr(first - grid.FixedRows() + 1) + " to " +
           IntToStr(first - grid.FixedRows() + count) + " of " + IntToStr(data) + ")\n";
}

void ControlsText(const TWinControl& parent, int maxRows, AnsiString& out) {
  AnsiString buttons;
  for (const TWinControl* child : parent.TabList()) {
    if (!child->Visible()) continue;
    if (const auto* button = dynamic_cast<const TButton*>(child)) {
      buttons += (buttons.empty() ? "" : "  ") + ButtonText(*button);
    } else if (const auto* grid = dynamic_cast<const TStringGrid*>(child)) {
      GridText(*grid, maxRows, out);
    } else {
      ControlsText(*child, maxRows, out);
    }
  }
  if (!buttons.empty()) out += buttons + "\n";
}
}  // namespace

AnsiString FormText(const TForm& form, int maxGridRows) {
  AnsiString out = form.Caption() + "\n";
  ControlsText(form, maxGridRows, out);
  return out;
}

}  // namespace vcl
