/*
 * Maps grid rows and columns to client pixels and back by plain arithmetic, without a table of
 * positions. RowTop, CellAt and the paging methods share one layout: fixed rows from 0, then the
 * scrolling rows counted from the top row below FixedHeight. The top row and client height are
 * copied in, so a new object is needed after scrolling or resizing.
 */
#include "GridGeometry.h"

#include <algorithm>

namespace vcl::win32 {

namespace {
int LineWidth(const TStringGrid& grid, TGridOption fixed, TGridOption normal) {
  return grid.Options().Contains(fixed) || grid.Options().Contains(normal) ? 1 : 0;
}
}  // namespace

// The clamp needs FixedRows to be at most RowCount - 1, so the grid must have at least one
// scrolling row.
GridGeometry::GridGeometry(const TStringGrid& grid, int topRow, int clientHeight, Scaling scale)
    : grid_(grid),
      topRow_(std::clamp(topRow, grid.FixedRows(), grid.RowCount() - 1)),
      clientHeight_(clientHeight),
      scale_(scale) {}

int GridGeometry::ColWidth(int col) const { return scale_(grid_.ColWidths(col)); }

int GridGeometry::RowHeight() const { return scale_(grid_.DefaultRowHeight()); }

int GridGeometry::ColPitch(int col) const {
  return ColWidth(col) + LineWidth(grid_, TGridOption::goFixedVertLine, TGridOption::goVertLine);
}

int GridGeometry::RowPitch() const {
  return RowHeight() + LineWidth(grid_, TGridOption::goFixedHorzLine, TGridOption::goHorzLine);
}

int GridGeometry::FixedHeight() const { return grid_.FixedRows() * RowPitch(); }

int GridGeometry::ColLeft(int col) const {
  int x = 0;
  for (int c = 0; c < col; ++c) x += ColPitch(c);
  return x;
}

std::optional<int> GridGeometry::RowTop(int row) const {
  if (row < grid_.FixedRows()) return row * RowPitch();
  if (row < topRow_) return std::nullopt;
  return FixedHeight() + (row - topRow_) * RowPitch();
}

std::optional<TRect> GridGeometry::CellRect(int col, int row) const {
  const std::optional<int> top = RowTop(row);
  if (!top) return std::nullopt;
  const int left = ColLeft(col);
  return TRect{left, *top, left + ColWidth(col), *top + RowHeight()};
}

int GridGeometry::LastShownRow() const {
  // The last pixel line of the client area decides. With height 200, fixed height 25, pitch 25 and
  // top row 1, (200 - 25 - 1) / 25 = 6 gives row 7; at height 201 the quotient is 7, and row 8
  // counts with a single pixel.
  const int below = std::max(0, clientHeight_ - FixedHeight() - 1);
  return std::min(grid_.RowCount() - 1, topRow_ + below / std::max(1, RowPitch()));
}

int GridGeometry::PageRows() const {
  return std::max(1, (clientHeight_ - FixedHeight()) / std::max(1, RowPitch()));
}

GridCell GridGeometry::ScrollingCellAt(int x, int y) const {
  GridCell cell{grid_.ColCount() - 1, LastShownRow()};
  for (int c = grid_.FixedCols(), left = ColLeft(c); c < grid_.ColCount(); ++c) {
    left += ColPitch(c);
    if (x < left) {
      cell.col = c;
      break;
    }
  }
  if (y < FixedHeight())
    cell.row = topRow_;
  else
    cell.row = std::min(cell.row, topRow_ + (y - FixedHeight()) / std::max(1, RowPitch()));
  return cell;
}

std::optional<GridCell> GridGeometry::CellAt(int x, int y) const {
  if (x < 0 || y < 0) return std::nullopt;
  std::optional<int> col;
  for (int c = 0, left = 0; c < grid_.ColCount() && !col; ++c) {
    left += ColPitch(c);
    if (x < left) col = c;
  }
  if (!col) return std::nullopt;
  const int pitch = std::max(1, RowPitch());
  const int row = y < FixedHeight() ? y / pitch : topRow_ + (y - FixedHeight()) / pitch;
  if (row >= grid_.RowCount()) return std::nullopt;
  return GridCell{*col, row};
}

int GridGeometry::TopRowShowing(int row) const {
  if (row < grid_.FixedRows()) return topRow_;
  if (row < topRow_) return row;
  // Scrolls just far enough to make the row the last whole one: with top row 1 and 7 rows a page,
  // row 10 gives 10 - 7 + 1 = 4.
  const int last = topRow_ + PageRows() - 1;
  return row > last ? row - PageRows() + 1 : topRow_;
}

int GridGeometry::MaxTopRow() const {
  return std::max(grid_.FixedRows(), grid_.RowCount() - PageRows());
}

}  // namespace vcl::win32
