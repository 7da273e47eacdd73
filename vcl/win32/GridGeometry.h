// Where the cells of a string grid lie in its window: columns from the left (no horizontal
// scrolling), the fixed rows at the top, then the scrolling rows from the top row on. A line
// width follows each cell when the grid draws lines in that direction.
#pragma once

#include <optional>

#include <vcl/Grids.h>

namespace vcl::win32 {

// Lengths of the design's density (the form's PixelsPerInch) at the screen's, rounded half
// away from zero as MulDiv rounds.
struct Scaling {
  int screen = 96;
  int design = 96;
  int operator()(int value) const {
    if (design <= 0 || screen == design) return value;
    const long long product = static_cast<long long>(value) * screen;
    const long long half = design / 2;
    return static_cast<int>(product >= 0 ? (product + half) / design : (product - half) / design);
  }
};

struct GridCell {
  int col = 0;
  int row = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

class GridGeometry {
 public:
  // topRow: the first scrolling row shown; clientHeight: the height of the window's client area.
  // scale: from the grid's lengths to the window's pixels.
  GridGeometry(const TStringGrid& grid, int topRow, int clientHeight, Scaling scale = {});

  int ColWidth(int col) const;
  int RowHeight() const;
  int ColPitch(int col) const;  // the column's width and the line after it
  int RowPitch() const;         // a row's height and the line after it
  int FixedHeight() const;      // the fixed rows and their lines
  int ColLeft(int col) const;
  // The top of a fixed row or a shown scrolling row; nothing for a row scrolled out above.
  std::optional<int> RowTop(int row) const;
  // The rectangle of the cell without its lines, in client coordinates; nothing when the cell
  // is scrolled out above.
  std::optional<TRect> CellRect(int col, int row) const;
  // The last row whose top lies inside the client area (RowCount - 1 at most).
  int LastShownRow() const;
  // How many scrolling rows fit whole below the fixed rows (at least one).
  int PageRows() const;
  // The scrolling cell at a point, held inside the shown scrolling part: a point above it
  // gives the top row, below or right of it the last shown row or column.
  GridCell ScrollingCellAt(int x, int y) const;
  // The cell at a point, fixed ones included; nothing outside every cell.
  std::optional<GridCell> CellAt(int x, int y) const;
  // The top row that shows the row whole, keeping topRow when it already does.
  int TopRowShowing(int row) const;
  // The highest top row that still fills the page.
  int MaxTopRow() const;

 private:
  const TStringGrid& grid_;
  int topRow_;
  int clientHeight_;
  Scaling scale_;
};

}  // namespace vcl::win32
