// The string grid: a table of texts with fixed title rows and columns, a current cell and a
// selected range.
#pragma once

#include <cstdint>
#include <vector>

#include <vcl/Controls.h>

namespace vcl {

// The grid's options: its lines and how cells are selected.
enum class TGridOption : std::uint8_t {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking,
};
// A set of them.
using TGridOptions = TSet<TGridOption>;
// The type information of TGridOption and TGridOptions.
extern const TEnumTypeInfo kTGridOptionType;
extern const TSetTypeInfo kTGridOptionsType;
// The options a grid starts with.
inline constexpr TGridOptions kDefaultGridOptions{
    TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
    TGridOption::goHorzLine, TGridOption::goRangeSelect};

// Which scroll bars a grid shows.
enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
// The type information of TScrollStyle.
extern const TEnumTypeInfo kTScrollStyleType;

// A range of cells, corners included: columns Left to Right, rows Top to Bottom.
struct TGridRect {
  // The corners.
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  // Equal when every corner is.
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

class EInvalidGridOperation : public Exception {
 public:
  using Exception::Exception;
};

// The current cell always lies in the scrolling part: at or right of the fixed columns, at or
// below the fixed rows, and inside the grid, also after the grid shrinks.
class TStringGrid : public TWinControl {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  explicit TStringGrid(TComponent* owner);

  // The number of columns.
  int ColCount() const { return col_count_; }
  void SetColCount(int v);
  // Rows that remain keep their texts; new rows are blank.
  int RowCount() const { return static_cast<int>(cells_.size()); }
  void SetRowCount(int v);
  // Fewer than the count: EInvalidGridOperation otherwise.
  int FixedCols() const { return fixed_cols_; }
  void SetFixedCols(int v);
  // The fixed rows at the top.
  int FixedRows() const { return fixed_rows_; }
  void SetFixedRows(int v);

  // The default width of a column, in pixels.
  int DefaultColWidth() const { return default_col_width_; }
  // Sets every column to the width.
  void SetDefaultColWidth(int v);
  // The height of each row, in pixels.
  int DefaultRowHeight() const { return default_row_height_; }
  void SetDefaultRowHeight(int v);
  // The width of column col, in pixels.
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);

  // The options.
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions v);
  // Which scroll bars it shows.
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle v) { scroll_bars_ = v; }

  // The text of a cell; EInvalidGridOperation outside the grid.
  const AnsiString& Cells(int col, int row) const;
  void SetCells(int col, int row, const AnsiString& text);

  // The current cell. Moving it collapses the selection to it; a cell outside the scrolling
  // part is an EInvalidGridOperation.
  int Col() const { return col_; }
  void SetCol(int v) { FocusCell(v, row_); }
  // The current row.
  int Row() const { return row_; }
  void SetRow(int v) { FocusCell(col_, v); }
  // Makes the cell at col and row the current one.
  void FocusCell(int col, int row);
  // The selected range: the current cell and the anchor at its opposite corner. A range is
  // kept with goRangeSelect; the current cell goes to the range's top left, the anchor to its
  // bottom right. Without goRangeSelect only the current cell is selected.
  TGridRect Selection() const;
  void SetSelection(const TGridRect& range);
  // The corner of the selection opposite the current cell.
  int AnchorCol() const { return anchor_col_; }
  int AnchorRow() const { return anchor_row_; }
  // Stretches the selection from the current cell to the cell, as Shift and a mouse drag do;
  // without goRangeSelect the cell becomes the current one. Outside the scrolling part it is
  // an EInvalidGridOperation.
  void MoveAnchor(int col, int row);

  // ColWidths is stored as a list when a width differs from DefaultColWidth.
  void DefineProperties(TFiler& filer) override;

 private:
  void CheckCell(int col, int row, const char* what) const;
  void MoveToFirstCell();
  void KeepCurrentInside();

  int col_count_ = 5;
  int fixed_cols_ = 1;
  int fixed_rows_ = 1;
  int default_col_width_ = 64;
  int default_row_height_ = 24;
  std::vector<int> col_widths_;
  TGridOptions options_ = kDefaultGridOptions;
  TScrollStyle scroll_bars_ = TScrollStyle::ssBoth;
  std::vector<std::vector<AnsiString>> cells_;
  int col_ = 1;
  int row_ = 1;
  int anchor_col_ = 1;
  int anchor_row_ = 1;
};

}  // namespace vcl
