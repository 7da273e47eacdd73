/*
 * Keeps a grid of texts with column widths, leading fixed rows and columns, a current cell and an
 * anchor; the last two are opposite corners of the selection. Texts are stored by row and then
 * column, while the methods take the column first. The number of stored rows is the row count, and
 * each row has as many entries as there are columns. The setters for counts and fixed cells bring
 * the current cell and the anchor back into the part that is not fixed.
 */
#include <vcl/Grids.h>

#include <algorithm>

namespace vcl {

namespace {
constexpr const char* kGridOptionNames[] = {
    "goFixedVertLine", "goFixedHorzLine",     "goVertLine",     "goHorzLine",
    "goRangeSelect",   "goDrawFocusSelected", "goRowSizing",    "goColSizing",
    "goRowMoving",     "goColMoving",         "goEditing",      "goTabs",
    "goRowSelect",     "goAlwaysShowEditor",  "goThumbTracking"};
constexpr const char* kScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};

using G = TStringGrid;
constexpr TPropInfo kGridProperties[] = {
    WithDefault(IntegerProperty<&G::ColCount, &G::SetColCount>("ColCount"), 5),
    WithDefault(IntegerProperty<&G::DefaultColWidth, &G::SetDefaultColWidth>("DefaultColWidth"),
                64),
    WithDefault(IntegerProperty<&G::DefaultRowHeight, &G::SetDefaultRowHeight>("DefaultRowHeight"),
                24),
    WithDefault(IntegerProperty<&G::FixedCols, &G::SetFixedCols>("FixedCols"), 1),
    WithDefault(IntegerProperty<&G::RowCount, &G::SetRowCount>("RowCount"), 5),
    WithDefault(IntegerProperty<&G::FixedRows, &G::SetFixedRows>("FixedRows"), 1),
    WithDefault(SetProperty<&G::Options, &G::SetOptions>("Options", kTGridOptionsType),
                kDefaultGridOptions),
    WithDefault(EnumProperty<&G::ScrollBars, &G::SetScrollBars>("ScrollBars", kTScrollStyleType),
                static_cast<int>(TScrollStyle::ssBoth)),
};

// 16777216, the limit for rows, for columns and for a column width read from a stream.
constexpr int kMaxCount = 1 << 24;
}  // namespace

constinit const TEnumTypeInfo kTGridOptionType{"TGridOption", kGridOptionNames};
constinit const TSetTypeInfo kTGridOptionsType{"TGridOptions", kTGridOptionType};
constinit const TEnumTypeInfo kTScrollStyleType{"TScrollStyle", kScrollStyleNames};

constinit const TClassInfo TStringGrid::StaticClassInfo{
    "TStringGrid", &TWinControl::StaticClassInfo, kGridProperties, NewInstanceOf<TStringGrid>};

// The widths and cells are sized from col_count_, which must therefore be declared before them, as
// members are initialized in that order. The five rows match the default of RowCount in the table
// above.
TStringGrid::TStringGrid(TComponent* owner)
    : TWinControl(owner),
      col_widths_(static_cast<size_t>(col_count_), default_col_width_),
      cells_(5, std::vector<AnsiString>(static_cast<size_t>(col_count_))) {
  SetBounds(0, 0, 320, 120);
}

void TStringGrid::SetColCount(int v) {
  if (v < 1 || v > kMaxCount)
    throw EInvalidGridOperation("A grid has 1 to " + IntToStr(kMaxCount) + " columns, not " +
                                IntToStr(v));
  // At least one column stays unfixed: with 2 fixed columns, a count of 2 leaves 1 fixed and a
  // count of 1 leaves none.
  if (v <= fixed_cols_) fixed_cols_ = v - 1;
  col_count_ = v;
  // Remaining columns keep their widths and new ones get the default. Shrinking drops the texts
  // beyond the new edge.
  col_widths_.resize(static_cast<size_t>(v), default_col_width_);
  for (auto& row : cells_) row.resize(static_cast<size_t>(v));
  // Comes last, since it needs the new count and the lowered number of fixed columns.
  KeepCurrentInside();
}

void TStringGrid::SetRowCount(int v) {
  if (v < 1 || v > kMaxCount)
    throw EInvalidGridOperation("A grid has 1 to " + IntToStr(kMaxCount) + " rows, not " +
                                IntToStr(v));
  if (v <= fixed_rows_) fixed_rows_ = v - 1;
  // New rows are made as wide as the others, because Cells checks only against the column count.
  cells_.resize(static_cast<size_t>(v), std::vector<AnsiString>(static_cast<size_t>(col_count_)));
  KeepCurrentInside();
}

void TStringGrid::SetFixedCols(int v) {
  if (v < 0) throw EInvalidGridOperation("A fixed column count is not negative");
  // Too many fixed columns are an error here, whereas SetColCount lowers their number by itself.
  if (v >= col_count_)
    throw EInvalidGridOperation("Fixed column count must be less than column count");
  // Setting the same value again keeps the current cell and the selection.
  if (v == fixed_cols_) return;
  fixed_cols_ = v;
  MoveToFirstCell();
}

void TStringGrid::SetFixedRows(int v) {
  if (v < 0) throw EInvalidGridOperation("A fixed row count is not negative");
  if (v >= RowCount()) throw EInvalidGridOperation("Fixed row count must be less than row count");
  if (v == fixed_rows_) return;
  fixed_rows_ = v;
  MoveToFirstCell();
}

// Replaces all widths, including those set one by one, so it must come before SetColWidths.
void TStringGrid::SetDefaultColWidth(int v) {
  if (v < 0) throw EInvalidGridOperation("A column width is not negative");
  default_col_width_ = v;
  std::fill(col_widths_.begin(), col_widths_.end(), v);
}

void TStringGrid::SetDefaultRowHeight(int v) {
  if (v < 0) throw EInvalidGridOperation("A row height is not negative");
  default_row_height_ = v;
}

int TStringGrid::ColWidths(int col) const {
  // Row 0 always exists, so only the column can fail this check.
  CheckCell(col, 0, "column");
  return col_widths_[static_cast<size_t>(col)];
}

void TStringGrid::SetColWidths(int col, int width) {
  CheckCell(col, 0, "column");
  if (width < 0) throw EInvalidGridOperation("A column width is not negative");
  col_widths_[static_cast<size_t>(col)] = width;
}

void TStringGrid::SetOptions(TGridOptions v) {
  options_ = v;
  // Without range selection the anchor may not differ from the current cell, so an existing range
  // shrinks to that cell.
  if (!options_.Contains(TGridOption::goRangeSelect)) {
    anchor_col_ = col_;
    anchor_row_ = row_;
  }
}

// Fixed cells can be read too. The reference leads into the grid: SetCells changes the text behind
// it, and removing the row or column ends it.
const AnsiString& TStringGrid::Cells(int col, int row) const {
  CheckCell(col, row, "cell");
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const AnsiString& text) {
  CheckCell(col, row, "cell");
  cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
}

// Fixed cells cannot become current. The anchor moves along, so an earlier selection shrinks to
// this cell.
void TStringGrid::FocusCell(int col, int row) {
  if (col < fixed_cols_ || col >= col_count_ || row < fixed_rows_ || row >= RowCount())
    throw EInvalidGridOperation("Grid index out of range: the current cell cannot be (" +
                                IntToStr(col) + ", " + IntToStr(row) + ")");
  col_ = anchor_col_ = col;
  row_ = anchor_row_ = row;
}

// The anchor may lie on either side of the current cell, so the corners are put in order.
TGridRect TStringGrid::Selection() const {
  return {std::min(col_, anchor_col_), std::min(row_, anchor_row_), std::max(col_, anchor_col_),
          std::max(row_, anchor_row_)};
}

void TStringGrid::SetSelection(const TGridRect& range) {
  // Corners may come in any order: (3, 4) to (1, 2) makes (1, 2) current and (3, 4) the anchor.
  // Without range selection only the top left cell is selected.
  const TGridRect r{std::min(range.Left, range.Right), std::min(range.Top, range.Bottom),
                    std::max(range.Left, range.Right), std::max(range.Top, range.Bottom)};
  FocusCell(r.Right, r.Bottom);  // checks the far corner
  FocusCell(r.Left, r.Top);
  if (options_.Contains(TGridOption::goRangeSelect)) {
    anchor_col_ = r.Right;
    anchor_row_ = r.Bottom;
  }
}

// Stretches the selection while the current cell stays; without range selection the current cell
// itself moves.
void TStringGrid::MoveAnchor(int col, int row) {
  if (!options_.Contains(TGridOption::goRangeSelect)) return FocusCell(col, row);
  if (col < fixed_cols_ || col >= col_count_ || row < fixed_rows_ || row >= RowCount())
    throw EInvalidGridOperation("Grid index out of range: the selection cannot reach (" +
                                IntToStr(col) + ", " + IntToStr(row) + ")");
  anchor_col_ = col;
  anchor_row_ = row;
}

void TStringGrid::CheckCell(int col, int row, const char* what) const {
  if (col < 0 || col >= col_count_ || row < 0 || row >= RowCount())
    throw EInvalidGridOperation(AnsiString("Grid index out of range: no ") + what + " (" +
                                IntToStr(col) + ", " + IntToStr(row) + ")");
}

// A change of the fixed cells starts the current cell and the range again at the first cell
// below and right of them.
void TStringGrid::MoveToFirstCell() {
  col_ = anchor_col_ = std::min(fixed_cols_, col_count_ - 1);
  row_ = anchor_row_ = std::min(fixed_rows_, RowCount() - 1);
}

void TStringGrid::KeepCurrentInside() {
  // Clamping needs the lower bound not to exceed the upper one, which holds because the fixed
  // counts stay below the full counts.
  auto inside = [](int v, int low, int count) { return std::clamp(v, low, count - 1); };
  col_ = inside(col_, fixed_cols_, col_count_);
  row_ = inside(row_, fixed_rows_, RowCount());
  anchor_col_ = inside(anchor_col_, fixed_cols_, col_count_);
  anchor_row_ = inside(anchor_row_, fixed_rows_, RowCount());
}

void TStringGrid::DefineProperties(TFiler& filer) {
  TWinControl::DefineProperties(filer);
  // Widths are offered for storing only if one differs from the default; then all of them are
  // written, as their position names the column.
  const bool custom = std::any_of(col_widths_.begin(), col_widths_.end(),
                                  [this](int w) { return w != default_col_width_; });
  filer.DefineProperty(
      "ColWidths",
      [this](TReader& reader) {
        reader.ReadListBegin();
        // The column count must be set before this runs. A shorter list leaves the remaining
        // columns as they are.
        for (int col = 0; !reader.EndOfList(); ++col) {
          if (col >= col_count_)
            throw EInvalidGridOperation("ColWidths holds more widths than the grid has columns (" +
                                        IntToStr(col_count_) + ")");
          const std::int64_t width = reader.ReadInteger();
          // Checked as a 64-bit number, before the cast to int could change the value.
          if (width < 0 || width > kMaxCount)
            throw EInvalidGridOperation("A column width lies in 0.." + IntToStr(kMaxCount) +
                                        ", not " + IntToStr(width));
          SetColWidths(col, static_cast<int>(width));
        }
        reader.ReadListEnd();
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        for (int w : col_widths_) writer.WriteInteger(w);
        writer.WriteListEnd();
      },
      custom);
}

}  // namespace vcl
