/*
 * Presents a string grid to screen readers as a tree of COM objects and announces its changes. A
 * node keeps only a row, a column and a shared link to the window's record, and reads the grid
 * afresh when asked. Child ids go through Resolve and ChildCell, which must number the cells just
 * as CellId does for the events. The link can outlive the window while a client holds a node, so
 * DisconnectGridAccessible has to clear its record pointer before the record goes away.
 * NotifyGridChanges compares the grid with the snapshot kept in the same link.
 */
#include "GridAccessible.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <string>

#include <vcl/Grids.h>

#include "GridGeometry.h"

namespace vcl::win32 {

// What screen readers were last told of a grid, and whether its window still lives.
struct GridAccessibility {
  ControlWindow* record = nullptr;  // null once the window is gone
  IAccessible* table = nullptr;     // handed out on the first WM_GETOBJECT; one reference kept
  bool told = false;
  int col = 0;
  int row = 0;
  TGridRect range{};
  int rowCount = 0;
};

namespace {

// Creates the link on first use. The reference returned is to the record's own shared_ptr, so a
// node built from it takes a share and keeps the link alive after the record drops its own.
std::shared_ptr<GridAccessibility>& AccessibilityOf(ControlWindow& record) {
  if (!record.accessibility) {
    record.accessibility = std::make_shared<GridAccessibility>();
    record.accessibility->record = &record;
  }
  return record.accessibility;
}

BSTR ToBstr(const std::string& text) {
  // An empty text still gives an allocated string, because Answer and get_accValue take a null
  // BSTR for a failed allocation.
  if (text.empty()) return SysAllocString(L"");
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (out != nullptr)
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out, n);
  return out;
}

// One node of the table: the table itself (row -1), a row (col -1) or a cell. The table's
// children are its rows (child ids 1 to RowCount) and, for events, its cells (the ids after the
// rows, row by row); a row's children are its cells (ids 1 to ColCount).
class Node final : public IAccessible {
 public:
  Node(std::shared_ptr<GridAccessibility> link, int row, int col)
      : link_(std::move(link)), row_(row), col_(col) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: not offered beyond IAccessible's own methods.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    // Parents go up one level: the cell at row 4, column 2 gives the row node (4, -1), a row gives
    // the table (-1, -1), and the table gives the standard object of its window.
    if (IsTable())
      return AccessibleObjectFromWindow(Window(), static_cast<DWORD>(OBJID_WINDOW),
                                        __uuidof(IDispatch), reinterpret_cast<void**>(parent));
    *parent = new Node(link_, IsRow() ? -1 : row_, -1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    // The table counts only its rows here, although ChildCell also accepts the cell ids after
    // them; a cell keeps the count of 0.
    if (IsTable()) *count = Grid().RowCount();
    if (IsRow()) *count = Grid().ColCount();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    int row = 0, col = 0;
    // CHILDID_SELF is refused because it names no child. The new node's first reference passes to
    // the caller.
    if (child.vt != VT_I4 || child.lVal == CHILDID_SELF || !ChildCell(child.lVal, row, col))
      return E_INVALIDARG;
    *out = new Node(link_, row, col);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Answer(child, name, [](const Node& n) { return ToBstr(n.Name()); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    Node* node = nullptr;
    const HRESULT hr = Resolve(child, node);
    if (FAILED(hr)) return hr;
    // Answer is not used here, since the table and the rows have no value and report
    // DISP_E_MEMBERNOTFOUND instead of an empty string.
    if (node->IsCell()) *value = ToBstr(node->Text());
    const bool cell = node->IsCell();
    if (node != this) node->Release();
    if (!cell) return DISP_E_MEMBERNOTFOUND;
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* description) override {
    if (description != nullptr) *description = nullptr;
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    VariantInit(role);
    Node* node = nullptr;
    const HRESULT hr = Resolve(child, node);
    if (FAILED(hr)) return hr;
    role->vt = VT_I4;
    // Cells in fixed rows are column headers; a cell that is fixed only by its column is reported
    // as an ordinary cell.
    role->lVal = node->IsTable()                   ? ROLE_SYSTEM_TABLE
                 : node->IsRow()                   ? ROLE_SYSTEM_ROW
                 : node->row_ < Grid().FixedRows() ? ROLE_SYSTEM_COLUMNHEADER
                                                   : ROLE_SYSTEM_CELL;
    if (node != this) node->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    Node* node = nullptr;
    const HRESULT hr = Resolve(child, node);
    if (FAILED(hr)) return hr;
    state->vt = VT_I4;
    state->lVal = node->State();
    if (node != this) node->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (help != nullptr) *help = nullptr;
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
    if (shortcut != nullptr) *shortcut = nullptr;
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    VariantInit(focus);
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    // Focus counts only while the window has the keyboard focus. A cell has no children to name,
    // and a row answers only if it holds the current cell; the other cases leave the variant empty
    // with S_FALSE.
    if (GetFocus() != Window() || IsCell()) return S_FALSE;
    const TStringGrid& grid = Grid();
    if (IsRow() && grid.Row() != row_) return S_FALSE;
    focus->vt = VT_DISPATCH;
    focus->pdispVal = new Node(link_, grid.Row(), grid.Col());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    VariantInit(selection);
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    if (IsCell()) return S_FALSE;
    const TStringGrid& grid = Grid();
    if (IsRow() && grid.Row() != row_) return S_FALSE;
    selection->vt = VT_DISPATCH;
    selection->pdispVal = new Node(link_, grid.Row(), grid.Col());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override {
    if (action != nullptr) *action = nullptr;
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override {
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    *left = *top = *width = *height = 0;
    Node* node = nullptr;
    const HRESULT hr = Resolve(child, node);
    if (FAILED(hr)) return hr;
    RECT r{};
    const bool shown = node->ClientRect(r);
    if (node != this) node->Release();
    if (!shown) return S_FALSE;
    // Passing two points converts both corners of the rectangle from client to screen coordinates,
    // which the interface reports.
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end != nullptr) VariantInit(end);
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    ScreenToClient(Window(), &p);
    RECT client{};
    GetClientRect(Window(), &client);
    if (!PtInRect(&client, p)) return S_FALSE;
    const std::optional<GridCell> cell = Geometry().CellAt(p.x, p.y);
    // CellAt gives nothing right of the last column or below the last row, so such a point inside
    // the client area belongs to the object asked.
    if (!cell || (!IsTable() && cell->row != row_) || (IsCell() && cell->col != col_)) {
      child->vt = VT_I4;
      child->lVal = CHILDID_SELF;
      return S_OK;
    }
    child->vt = VT_DISPATCH;
    child->pdispVal = new Node(link_, cell->row, cell->col);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
    return Alive() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~Node() = default;

  bool IsTable() const { return row_ < 0; }
  bool IsRow() const { return row_ >= 0 && col_ < 0; }
  bool IsCell() const { return row_ >= 0 && col_ >= 0; }
  // Alive while the window lives and the row or cell is still in the grid.
  bool Alive() const {
    // The link must be tested before Grid is called, because Grid follows the record pointer. The
    // table passes the second test with its -1 and -1. If the grid shrinks from 10 rows to 5, a
    // node for row 7 answers CO_E_OBJNOTCONNECTED unless the rows come back.
    if (link_->record == nullptr) return false;
    const TStringGrid& grid = Grid();
    return row_ < grid.RowCount() && col_ < grid.ColCount();
  }
  // Window, Grid and Geometry follow the record pointer without a test, so callers check Alive or
  // go through Resolve first.
  HWND Window() const { return link_->record->window; }
  const TStringGrid& Grid() const {
    return static_cast<const TStringGrid&>(*link_->record->control);
  }
  GridGeometry Geometry() const {
    RECT client{};
    GetClientRect(Window(), &client);
    return GridGeometry(Grid(), link_->record->topRow, client.bottom,
                        link_->record->host->FormScaling());
  }

  // Turns a child id into a row and column, the reverse of CellId. With 5 rows and 3 columns, ids
  // 1 to 5 are rows and 6 to 20 are cells: id 13 leaves 13 - 1 - 5 = 7, hence row 7 / 3 = 2 and
  // column 7 % 3 = 1. A row node takes ids 1 to ColCount; a cell node takes none.
  bool ChildCell(long id, int& row, int& col) const {
    const TStringGrid& grid = Grid();
    if (IsTable()) {
      if (id >= 1 && id <= grid.RowCount()) {
        row = id - 1;
        col = -1;
        return true;
      }
      const long cell = id - 1 - grid.RowCount();
      // The range check comes before the division, so a grid without columns is turned away before
      // it could divide by zero.
      if (cell < 0 || cell >= static_cast<long>(grid.RowCount()) * grid.ColCount()) return false;
      row = static_cast<int>(cell / grid.ColCount());
      col = static_cast<int>(cell % grid.ColCount());
      return true;
    }
    if (IsRow() && id >= 1 && id <= grid.ColCount()) {
      row = row_;
      col = id - 1;
      return true;
    }
    return false;
  }

  // The node a child id names: this one for CHILDID_SELF, else a new one (released by the
  // caller).
  HRESULT Resolve(const VARIANT& child, Node*& node) {
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    // No reference is added here, which is why callers compare the result with their own pointer
    // before releasing it; releasing it anyway would use up a reference the client owns.
    if (child.lVal == CHILDID_SELF) {
      node = this;
      return S_OK;
    }
    int row = 0, col = 0;
    if (!ChildCell(child.lVal, row, col)) return E_INVALIDARG;
    node = new Node(link_, row, col);
    return S_OK;
  }

  // Clears the output, resolves the child and lets make build the string while the node is still
  // held. A null from make is reported as out of memory, so make has to return an allocated string
  // even for empty text.
  template <class F>
  HRESULT Answer(const VARIANT& child, BSTR* out, F&& make) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Node* node = nullptr;
    const HRESULT hr = Resolve(child, node);
    if (FAILED(hr)) return hr;
    *out = make(*node);
    if (node != this) node->Release();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  std::string Text() const { return IsCell() ? std::string(Grid().Cells(col_, row_)) : ""; }

  // A row's name joins its non-empty cells: Oslo, an empty cell and 12 give "Oslo, 12". A cell
  // below the headers puts the text of row 0 before its own, so Oslo under City reads "City:
  // Oslo", and an empty cell there reads just "City".
  std::string Name() const {
    const TStringGrid& grid = Grid();
    if (IsTable()) return "";
    if (IsRow()) {
      std::string name;
      for (int c = 0; c < grid.ColCount(); ++c) {
        if (grid.Cells(c, row_).empty()) continue;
        if (!name.empty()) name += ", ";
        name += grid.Cells(c, row_);
      }
      return name;
    }
    if (row_ < grid.FixedRows() || grid.FixedRows() == 0) return Text();
    const std::string title = grid.Cells(col_, 0);
    return Text().empty() ? title : title + ": " + Text();
  }

  // Gives the node's rectangle in client coordinates, or false if its row is scrolled out above or
  // starts at or below the bottom edge. A row cut by the bottom edge still counts as shown and
  // keeps its full height.
  bool ClientRect(RECT& r) const {
    const GridGeometry geometry = Geometry();
    RECT client{};
    GetClientRect(Window(), &client);
    if (IsTable()) {
      r = client;
      return true;
    }
    const std::optional<int> top = geometry.RowTop(row_);
    if (!top || *top >= client.bottom) return false;
    if (IsRow()) {
      r = {0, *top, client.right, *top + Geometry().RowHeight()};
      return true;
    }
    const std::optional<TRect> cell = geometry.CellRect(col_, row_);
    if (!cell) return false;
    r = {cell->Left, cell->Top, cell->Right, cell->Bottom};
    return true;
  }

  LONG State() const {
    HWND window = Window();
    if (IsTable())
      return STATE_SYSTEM_FOCUSABLE | (GetFocus() == window ? STATE_SYSTEM_FOCUSED : 0) |
             (IsWindowEnabled(window) ? 0 : STATE_SYSTEM_UNAVAILABLE);
    RECT r{};
    LONG state = ClientRect(r) ? 0 : STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    const TStringGrid& grid = Grid();
    // Rows and fixed cells get no focusable or selectable state, in step with MoveTo in the grid's
    // window, which holds the current cell to the scrolling part.
    if (IsRow() || row_ < grid.FixedRows() || col_ < grid.FixedCols())
      return state | STATE_SYSTEM_READONLY;
    state |= STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    const TGridRect s = grid.Selection();
    const bool current = col_ == grid.Col() && row_ == grid.Row();
    // The current cell counts as selected whatever the range says; the range's edges are
    // inclusive.
    if (current || (col_ >= s.Left && col_ <= s.Right && row_ >= s.Top && row_ <= s.Bottom))
      state |= STATE_SYSTEM_SELECTED;
    if (current && GetFocus() == window) state |= STATE_SYSTEM_FOCUSED;
    return state;
  }

  std::shared_ptr<GridAccessibility> link_;
  int row_;
  int col_;
  LONG refs_ = 1;
};

// The table's child id of a cell, for events.
LONG CellId(const TStringGrid& grid, int col, int row) {
  // Must stay the inverse of ChildCell's table branch: with 5 rows and 3 columns, row 2, column 1
  // gives 1 + 5 + 2 * 3 + 1 = 13. The id depends on RowCount, so the same cell gets another id
  // once rows are added.
  return 1 + grid.RowCount() + row * grid.ColCount() + col;
}
}  // namespace

LRESULT GridAccessibleObject(ControlWindow& record, WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return 0;
  std::shared_ptr<GridAccessibility>& link = AccessibilityOf(record);
  // The table node is made once and its first reference stays with the link. The node holds the
  // link in turn, a cycle that lasts until DisconnectGridAccessible releases the table.
  if (link->table == nullptr) link->table = new Node(link, -1, -1);
  return LresultFromObject(__uuidof(IAccessible), wParam, link->table);
}

// The first call only records the state, so a grid that has just appeared raises nothing. Later
// calls send a reorder if the row count differs, then a focus event if the window has the focus,
// then a selection event; a change of range alone sends SELECTIONWITHIN for the whole grid.
void NotifyGridChanges(ControlWindow& record) {
  GridAccessibility& a = *AccessibilityOf(record);
  const TStringGrid& grid = static_cast<const TStringGrid&>(*record.control);
  const TGridRect range = grid.Selection();
  const bool first = !a.told;
  const bool reordered = a.told && a.rowCount != grid.RowCount();
  const bool moved = a.told && (a.col != grid.Col() || a.row != grid.Row());
  const bool stretched = a.told && !(a.range == range);
  a.told = true;
  a.col = grid.Col();
  a.row = grid.Row();
  a.range = range;
  a.rowCount = grid.RowCount();
  if (first) return;
  // The reorder goes first: cell ids shift with the row count, so clients should hear of it before
  // the focus event uses a new id.
  if (reordered) NotifyWinEvent(EVENT_OBJECT_REORDER, record.window, OBJID_CLIENT, CHILDID_SELF);
  const LONG cell = CellId(grid, grid.Col(), grid.Row());
  if (moved || reordered) {
    if (GetFocus() == record.window)
      NotifyWinEvent(EVENT_OBJECT_FOCUS, record.window, OBJID_CLIENT, cell);
    NotifyWinEvent(EVENT_OBJECT_SELECTION, record.window, OBJID_CLIENT, cell);
  } else if (stretched) {
    NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, record.window, OBJID_CLIENT, CHILDID_SELF);
  }
}

void NotifyGridFocus(ControlWindow& record) {
  const TStringGrid& grid = static_cast<const TStringGrid&>(*record.control);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, record.window, OBJID_CLIENT,
                 CellId(grid, grid.Col(), grid.Row()));
}

void DisconnectGridAccessible(ControlWindow& record) {
  if (!record.accessibility) return;
  GridAccessibility& a = *record.accessibility;
  // Order matters. Clearing the record first makes nodes still held by clients answer
  // CO_E_OBJNOTCONNECTED instead of following a dead pointer. The table is then cut off from
  // remote clients and the kept reference released. The record's share goes last, because it keeps
  // alive the object being changed here.
  a.record = nullptr;
  if (a.table != nullptr) {
    CoDisconnectObject(a.table, 0);
    a.table->Release();
    a.table = nullptr;
  }
  record.accessibility.reset();
}

}  // namespace vcl::win32
