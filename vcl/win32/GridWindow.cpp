#include "GridWindow.h"

#include <windowsx.h>

#include <algorithm>

#include "GridAccessible.h"
#include "GridGeometry.h"
#include "HintWindow.h"

namespace vcl::win32 {

namespace {
constexpr char kClassName[] = "TStringGrid";
constexpr int kTextInset = 2;

TStringGrid& GridOf(const ControlWindow& record) {
  return static_cast<TStringGrid&>(*record.control);
}

HFONT FontOf(const ControlWindow& record) {
  return record.font != nullptr ? record.font
                                : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int ClientHeight(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom;
}

GridGeometry GeometryOf(const ControlWindow& record) {
  return GridGeometry(GridOf(record), record.topRow, ClientHeight(record.window),
                      record.host->FormScaling());
}

bool HasVerticalBar(const TStringGrid& grid) {
  return grid.ScrollBars() == TScrollStyle::ssVertical || grid.ScrollBars() == TScrollStyle::ssBoth;
}

// Brings the top row into the range FixedRows to MaxTopRow, even without a bar; callers rely on
// this when they pass a row outside it. Bar positions count scrolling rows from 0: with 101 rows,
// 1 fixed and 7 to a page, nMax is 99 and the system stops the thumb at 99 - 7 + 1 = 93, which is
// top row 94, the same as MaxTopRow.
void UpdateScrollBar(ControlWindow& record) {
  const TStringGrid& grid = GridOf(record);
  const GridGeometry geometry = GeometryOf(record);
  record.topRow = std::clamp(record.topRow, grid.FixedRows(), geometry.MaxTopRow());
  if (!HasVerticalBar(grid)) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = grid.RowCount() - grid.FixedRows() - 1;
  info.nPage = static_cast<UINT>(geometry.PageRows());
  info.nPos = record.topRow - grid.FixedRows();
  SetScrollInfo(record.window, SB_VERT, &info, TRUE);
}

void ScrollTo(ControlWindow& record, int topRow) {
  record.topRow = topRow;
  UpdateScrollBar(record);
  InvalidateRect(record.window, nullptr, FALSE);
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  // Opaque text output with no characters fills the rectangle with the background colour, without
  // a brush to create and delete.
  SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

RECT ToRect(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

bool Selected(const TStringGrid& grid, int col, int row) {
  // The current cell is highlighted only under goDrawFocusSelected; otherwise it keeps the normal
  // colours even inside a selected range.
  if (col == grid.Col() && row == grid.Row())
    return grid.Options().Contains(TGridOption::goDrawFocusSelected);
  const TGridRect s = grid.Selection();
  return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

// Where a cell's text is drawn: inset from the cell's left, top and right.
RECT TextPlace(const RECT& cell) {
  return {cell.left + kTextInset, cell.top + kTextInset, cell.right - kTextInset, cell.bottom};
}

void PaintCell(HDC dc, const ControlWindow& record, const GridGeometry& geometry, int col,
               int row) {
  const TStringGrid& grid = GridOf(record);
  const std::optional<TRect> cell = geometry.CellRect(col, row);
  if (!cell) return;
  const RECT r = ToRect(*cell);
  const bool fixed = col < grid.FixedCols() || row < grid.FixedRows();
  const TGridOptions options = grid.Options();
  COLORREF back = GetSysColor(COLOR_WINDOW);
  COLORREF text = ColorRefOf(grid.Font()->Color());
  if (fixed) {
    back = GetSysColor(COLOR_BTNFACE);
  } else if (Selected(grid, col, row)) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  const AnsiString& value = grid.Cells(col, row);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  // A text longer than its column is cut with an ellipsis; its hint shows it whole.
  RECT place = TextPlace(r);
  DrawTextA(dc, value.data(), static_cast<int>(value.size()), &place,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (!fixed) return;
  RECT edge = r;
  DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
  // The lines along the fixed cells, in the gap after the cell.
  const COLORREF line = GetSysColor(COLOR_WINDOWFRAME);
  if (options.Contains(TGridOption::goFixedVertLine))
    Fill(dc, {r.right, r.top, r.right + 1, r.bottom + 1}, line);
  if (options.Contains(TGridOption::goFixedHorzLine))
    Fill(dc, {r.left, r.bottom, r.right + 1, r.bottom + 1}, line);
}

void Paint(ControlWindow& record) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(record.window, &ps);
  const TStringGrid& grid = GridOf(record);
  const GridGeometry geometry = GeometryOf(record);
  RECT client{};
  GetClientRect(record.window, &client);
  Fill(dc, client, GetSysColor(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, FontOf(record));
  const auto paintRow = [&](int row) {
    for (int col = 0; col < grid.ColCount() && geometry.ColLeft(col) < client.right; ++col)
      PaintCell(dc, record, geometry, col, row);
  };
  const int pitch = std::max(1, geometry.RowPitch());
  const int paintTop = static_cast<int>(ps.rcPaint.top);
  const int paintBottom = static_cast<int>(ps.rcPaint.bottom);
  for (int row = 0; row < grid.FixedRows(); ++row)
    if (row * pitch < paintBottom && (row + 1) * pitch > paintTop) paintRow(row);
  // Only the shown rows the update region meets: the cost does not grow with the number of rows.
  const int top = std::max(record.topRow, grid.FixedRows());
  const int below = geometry.FixedHeight();
  if (paintBottom > below) {
    const int first = top + std::max(0, paintTop - below) / pitch;
    const int last = std::min(geometry.LastShownRow(), top + (paintBottom - 1 - below) / pitch);
    for (int row = first; row <= last; ++row) paintRow(row);
  }
  if (GetFocus() == record.window) {
    if (const std::optional<TRect> focused = geometry.CellRect(grid.Col(), grid.Row())) {
      RECT r = ToRect(*focused);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      DrawFocusRect(dc, &r);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(record.window, &ps);
}

// Whether the cell's text is wider than its place, and so drawn cut.
bool TextIsCut(const ControlWindow& record, const GridGeometry& geometry, GridCell cell) {
  const AnsiString& value = GridOf(record).Cells(cell.col, cell.row);
  if (value.empty()) return false;
  HDC dc = GetDC(record.window);
  HGDIOBJ old = SelectObject(dc, FontOf(record));
  SIZE size{};
  GetTextExtentPoint32A(dc, value.data(), static_cast<int>(value.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(record.window, dc);
  return size.cx > geometry.ColWidth(cell.col) - 2 * kTextInset;
}

// Shows the whole text of a cut cell in the hint, just below the cell; for a cell that is not
// cut or not shown, or for none, hides it.
void HintCell(ControlWindow& record, std::optional<GridCell> cell, bool followsMouse) {
  const GridGeometry geometry = GeometryOf(record);
  const std::optional<TRect> shown = cell ? geometry.CellRect(cell->col, cell->row) : std::nullopt;
  if (!shown || shown->Top >= ClientHeight(record.window) || !TextIsCut(record, geometry, *cell)) {
    HideHint(record.hint);
    record.hintCell.reset();
    return;
  }
  POINT at{shown->Left, shown->Bottom + 1};
  ClientToScreen(record.window, &at);
  ShowHint(record.hint, record.window, FontOf(record),
           std::string(GridOf(record).Cells(cell->col, cell->row)), at);
  record.hintCell = cell;
  record.hintFollowsMouse = followsMouse;
}

GridCell CurrentCell(const ControlWindow& record) {
  return {GridOf(record).Col(), GridOf(record).Row()};
}

// The cell under the mouse pointer, when it is over the grid.
std::optional<GridCell> CellUnderPointer(const ControlWindow& record) {
  POINT p{};
  if (!GetCursorPos(&p) || WindowFromPoint(p) != record.window) return std::nullopt;
  ScreenToClient(record.window, &p);
  return GeometryOf(record).CellAt(p.x, p.y);
}

// Moves the current cell, or with Shift the far corner of the selection, and shows it.
void MoveTo(ControlWindow& record, GridCell cell, bool stretch) {
  TStringGrid& grid = GridOf(record);
  // The clamp lets callers pass cells outside the grid, such as RowCount for Ctrl+End or -1 from
  // an arrow key, and keeps the current cell off the fixed ones, so Home's 0 becomes FixedCols.
  cell.col = std::clamp(cell.col, grid.FixedCols(), grid.ColCount() - 1);
  cell.row = std::clamp(cell.row, grid.FixedRows(), grid.RowCount() - 1);
  if (stretch && grid.Options().Contains(TGridOption::goRangeSelect))
    grid.MoveAnchor(cell.col, cell.row);
  else
    grid.FocusCell(cell.col, cell.row);
  ScrollTo(record, GeometryOf(record).TopRowShowing(cell.row));
}

bool KeyDown(ControlWindow& record, WPARAM key) {
  const TStringGrid& grid = GridOf(record);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool range = shift && grid.Options().Contains(TGridOption::goRangeSelect);
  // Extending starts from the anchor, the corner that MoveAnchor moves, so repeated Shift+Down
  // goes on from where the last one ended.
  GridCell cell =
      range ? GridCell{grid.AnchorCol(), grid.AnchorRow()} : GridCell{grid.Col(), grid.Row()};
  const int page = GeometryOf(record).PageRows();
  switch (key) {
    case VK_UP:
      --cell.row;
      break;
    case VK_DOWN:
      ++cell.row;
      break;
    case VK_LEFT:
      --cell.col;
      break;
    case VK_RIGHT:
      ++cell.col;
      break;
    case VK_PRIOR:
      cell.row -= page;
      break;
    case VK_NEXT:
      cell.row += page;
      break;
    case VK_HOME:
      (control ? cell.row : cell.col) = 0;
      break;
    case VK_END:
      (control ? cell.row : cell.col) = control ? grid.RowCount() : grid.ColCount();
      break;
    default:
      return false;
  }
  MoveTo(record, cell, range);
  return true;
}

void Scroll(ControlWindow& record, WORD request) {
  const GridGeometry geometry = GeometryOf(record);
  int top = record.topRow;
  switch (request) {
    case SB_LINEUP:
      --top;
      break;
    case SB_LINEDOWN:
      ++top;
      break;
    case SB_PAGEUP:
      top -= geometry.PageRows();
      break;
    case SB_PAGEDOWN:
      top += geometry.PageRows();
      break;
    case SB_TOP:
      top = 0;
      break;
    case SB_BOTTOM:
      top = geometry.MaxTopRow();
      break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the grid stays still during the drag and moves when the thumb is
      // let go, with SB_THUMBPOSITION.
      if (!GridOf(record).Options().Contains(TGridOption::goThumbTracking)) return;
      [[fallthrough]];
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The position is read from the bar because the message itself carries only 16 bits of it,
      // too few beyond 65535 rows.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(record.window, SB_VERT, &info);
      top = GridOf(record).FixedRows() + info.nTrackPos;
      break;
    }
    default:
      return;
  }
  ScrollTo(record, top);
}

// Scrolls by the system's lines (or pages) per notch, away from the user upwards; parts of a
// notch add up until they make one.
void Wheel(ControlWindow& record, int delta) {
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == 0) return;
  // Turning the wheel back drops the part of a notch gathered the other way. Otherwise parts add
  // up: three deltas of 40 make one notch of 120 and leave 0, while a single 150 moves one notch
  // and keeps 30.
  if ((record.wheelDelta < 0) != (delta < 0)) record.wheelDelta = 0;
  record.wheelDelta += delta;
  const int notches = record.wheelDelta / WHEEL_DELTA;
  if (notches == 0) return;
  record.wheelDelta -= notches * WHEEL_DELTA;
  // WHEEL_PAGESCROLL is the largest UINT, so it is tested before the cast; the cap of 1000 keeps
  // the product with the notches within int.
  const int rows = lines == WHEEL_PAGESCROLL ? GeometryOf(record).PageRows()
                                             : static_cast<int>(std::min<UINT>(lines, 1000));
  ScrollTo(record, record.topRow - notches * rows);
}

LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlWindow* record = ControlWindowFor(window, message, lParam);
  if (record == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  ControlHost& form = *record->host;
  switch (message) {
    case WM_PAINT:
      Paint(*record);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      record->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(record->font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      NotifyGridFocus(*record);
      break;
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      if (!record->hintFollowsMouse) HintCell(*record, std::nullopt, false);
      break;
    case WM_GETOBJECT:
      if (const LRESULT object = GridAccessibleObject(*record, wParam, lParam)) return object;
      break;
    case WM_DESTROY:
      DisconnectGridAccessible(*record);
      DestroyHint(record->hint);
      break;
    case WM_SIZE:
      form.Run([record] { SyncGridWindow(*record); });
      return 0;
    case WM_KEYDOWN: {
      bool handled = false;
      form.Run([&] { handled = KeyDown(*record, wParam); });
      if (!handled) break;
      HintCell(*record, CurrentCell(*record), false);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      const GridGeometry geometry = GeometryOf(*record);
      const std::optional<GridCell> cell =
          geometry.CellAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      const TStringGrid& grid = GridOf(*record);
      if (!cell || cell->col < grid.FixedCols() || cell->row < grid.FixedRows()) return 0;
      form.Run([&] { MoveTo(*record, *cell, (wParam & MK_SHIFT) != 0); });
      record->dragging = true;
      SetCapture(window);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (record->dragging && (wParam & MK_LBUTTON) != 0) {
        const GridCell cell =
            GeometryOf(*record).ScrollingCellAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        form.Run([&] { MoveTo(*record, cell, true); });
        return 0;
      }
      HintCell(*record, GeometryOf(*record).CellAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
               true);
      if (!record->awaitingMouseLeave) {
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
        record->awaitingMouseLeave = TrackMouseEvent(&leave) != FALSE;
      }
      return 0;
    case WM_MOUSELEAVE:
      record->awaitingMouseLeave = false;
      if (record->hintFollowsMouse) HintCell(*record, std::nullopt, true);
      return 0;
    case WM_LBUTTONUP:
      if (record->dragging) ReleaseCapture();
      record->dragging = false;
      return 0;
    case WM_CAPTURECHANGED:
      record->dragging = false;
      return 0;
    case WM_VSCROLL:
      form.Run([&] { Scroll(*record, LOWORD(wParam)); });
      return 0;
    case WM_MOUSEWHEEL:
      form.Run([&] { Wheel(*record, GET_WHEEL_DELTA_WPARAM(wParam)); });
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

const char* GridWindowClass() {
  static const char* const name = RegisterControlClass(kClassName, GridProc, "grid");
  return name;
}

void SyncGridWindow(ControlWindow& record) {
  UpdateScrollBar(record);
  InvalidateRect(record.window, nullptr, FALSE);
  NotifyGridChanges(record);
  // A hint shown follows what its cell now holds, or where the rows moved to.
  if (record.hintCell)
    HintCell(record, record.hintFollowsMouse ? CellUnderPointer(record) : CurrentCell(record),
             record.hintFollowsMouse);
}

}  // namespace vcl::win32
