/*
 * Shows the outbox, the server's state and, when receiving, the received faxes in a window that
 * starts hidden behind a notification icon. Other threads never touch the controls: they store
 * their data under `mutex_` and post a message, and the window's own thread then fills the
 * controls from Handle. Closing only hides the window; the icon menu's exit posts the quit message
 * that ends the thread's loop. A second serve finds the window by its class and caption and asks
 * it to come forward.
 */
#include "ServeWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>

#include "OutboxStatus.h"
#include "WideText.h"

namespace faxbridge_cli {

namespace {

constexpr wchar_t kClass[] = L"faxbridge serve";
constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kOutboxChanged = WM_APP + 2;
constexpr UINT kStateChanged = WM_APP + 3;
constexpr UINT kReceivedChanged = WM_APP + 4;
constexpr UINT kBalloon = WM_APP + 5;
constexpr UINT kIconId = 1;
constexpr int kOpen = 1001, kExit = 1002;  // the icon menu's, apart from IDOK, IDCANCEL
constexpr int kCodePage1252 = 1252;        // the jobs' text

// Asked of a running serve's window by the next serve started on its outbox.
UINT ComeForwardMessage() {
  // Windows gives the same number for this text to each process that registers it, so two serves
  // agree on it. It is 0 when registering fails.
  static const UINT message = RegisterWindowMessageW(L"faxbridge serve: come forward");
  return message;
}

// The window's caption, which names the outbox it serves, as a second serve finds it.
std::wstring Caption(const std::string& outbox) {
  // The caption is searched for as a whole, so different spellings of a folder should give one
  // text: `C:\Fax\.\out\` becomes `C:\Fax\out`. The limit of 3 keeps the slash of a root such as
  // `C:\`.
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(outbox, error);
  if (error) path = outbox;
  std::wstring folder = path.lexically_normal().wstring();
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return L"faxbridge serve - " + folder;
}

// A report-view list with its columns (widths at 96 dpi).
HWND MakeList(HWND parent, const wchar_t* name, int id,
              std::initializer_list<std::pair<const wchar_t*, int>> columns,
              const std::function<int(int)>& scaled) {
  // Made with no size, as Create places it later. For a child window the menu argument carries the
  // control's id.
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, name,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                              0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  // A cell cut short shows its whole text when pointed at.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  int index = 0;
  for (const auto& [title, width] : columns) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title);
    column.cx = scaled(width);
    SendMessageW(list, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

// Row `row` of the list: its cells' texts.
void SetRow(HWND list, int row, const std::vector<std::wstring>& cells) {
  // The item with its first cell must be inserted before the other cells can be set. `cells` must
  // not be empty, or at(0) throws; rows are to be added in order from 0, since `row` is also used
  // to address the later cells.
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(cells.at(0).c_str());
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  for (std::size_t col = 1; col < cells.size(); ++col) {
    item.iSubItem = static_cast<int>(col);
    item.pszText = const_cast<wchar_t*>(cells[col].c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  }
}

HWND MakeChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id) {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// Copies `text` into a fixed field of the icon's data, cut to fit.
template <std::size_t N>
void CopyInto(wchar_t (&field)[N], const std::wstring& text) {
  // N counts the terminator, so a field of 64 takes at most 63 characters.
  const std::size_t n = std::min(text.size(), N - 1);
  text.copy(field, n);
  field[n] = L'\0';
}

}  // namespace

ServeWindow::ServeWindow(const std::string& outbox, bool receiving)
    : outbox_(outbox), receiving_(receiving) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A static, so that the class is registered once in the process however many windows are made.
  static const ATOM registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = Procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION, IDC_ARROW
    c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    // A system colour used as a class brush is given as its index plus one.
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = kClass;
    return RegisterClassExW(&c);
  }();
  (void)registered;
  ComeForwardMessage();
  // `this` travels to Procedure, which sets `window_` while this call still runs, so the result is
  // not needed here. Without WS_VISIBLE the window stays hidden until Show; Create gives it its
  // size.
  CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, Caption(outbox).c_str(),
                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT, 0, 0,
                  0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  AddIcon();
}

void ServeWindow::AddIcon() {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window_;
  icon.uID = kIconId;
  icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  icon.uCallbackMessage = kIconMessage;
  icon.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  CopyInto(icon.szTip, L"faxbridge serve: the faxes of " + Wide(outbox_));
  // False without a window or a notification area; ShowBalloon and the destructor then leave the
  // icon alone.
  icon_ = window_ != nullptr && Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
}

ServeWindow::~ServeWindow() {
  // The icon goes while its window still exists, and the font only after the controls that use it.
  if (icon_) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window_;
    icon.uID = kIconId;
    Shell_NotifyIconW(NIM_DELETE, &icon);
  }
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

// MulDiv rounds to the nearest: 13 at 120 dpi is 16.25, so 16.
int ServeWindow::Scaled(int value) const { return MulDiv(value, dpi_, 96); }

// Posted, not sent: the caller does not wait, and the list is filled on the window's thread.
void ServeWindow::OutboxChanged() { PostMessageW(window_, kOutboxChanged, 0, 0); }

void ServeWindow::SetServerState(const std::string& state) {
  {
    std::lock_guard lock(mutex_);
    serverState_ = state;
  }
  PostMessageW(window_, kStateChanged, 0, 0);
}

void ServeWindow::SetReceived(std::vector<ReceivedLine> faxes, const std::string& error) {
  {
    std::lock_guard lock(mutex_);
    receivedFaxes_ = std::move(faxes);
    receivedError_ = error;
    // Tells an empty listing from none yet; FillReceived words its label by it.
    receivedListed_ = true;
  }
  PostMessageW(window_, kReceivedChanged, 0, 0);
}

void ServeWindow::Notify(const std::string& title, const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    // Queued rather than kept as one text, so that failures close together each get their balloon.
    balloons_.emplace_back(title, text);
  }
  PostMessageW(window_, kBalloon, 0, 0);
}

void ServeWindow::Show() {
  // Read anew each time, because changes are not followed while the window is hidden.
  FillOutbox();
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(jobs_);
  if (onShown_) onShown_();
}

// True when the message was used up as a dialog key (Tab, Esc, a label's letter); the loop must
// then not dispatch it again. A hidden window takes none.
bool ServeWindow::UsedDialogKey(MSG& msg) {
  return window_ != nullptr && IsWindowVisible(window_) && IsDialogMessageW(window_, &msg);
}

bool ServeWindow::BringForward(const std::string& outbox) {
  HWND running = FindWindowW(kClass, Caption(outbox).c_str());
  if (running == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(running, &process);
  // Windows lets a process take the foreground only under conditions; this one, just started,
  // passes on its right so that the other's SetForegroundWindow can work.
  AllowSetForegroundWindow(process);
  DWORD_PTR shown = 0;
  // True only when the other window answered 1, as Handle does after Show. A hung window or no
  // answer within 5 s gives false, and so does the 0 of a default handler.
  return SendMessageTimeoutW(running, ComeForwardMessage(), 0, 0, SMTO_ABORTIFHUNG, 5000, &shown) !=
             0 &&
         shown == 1;
}

LRESULT CALLBACK ServeWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // WM_NCCREATE brings the object's pointer, which is kept with the window for later messages.
  // `window_` is set here because WM_CREATE already needs it; messages that come earlier find no
  // object and get the default handling.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ServeWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<ServeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT ServeWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  // The test for 0 matters: had registering failed, the WM_NULL that ShowMenu posts, which is 0,
  // would match.
  if (message == ComeForwardMessage() && message != 0) {
    Show();
    return 1;
  }
  // The notification area made anew (its shell restarted): the icon is added again.
  static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (message == taskbarCreated && message != 0) {
    AddIcon();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      Create(window_);
      return 0;
    case WM_NEXTDLGCTL:  // the keyboard's moves, as a dialog makes them
      // With `l` set, `w` is the control to go to; otherwise `w` is the direction, nonzero for the
      // previous control.
      SetFocus(l != 0 ? reinterpret_cast<HWND>(w)
                      : GetNextDlgTabItem(window_, GetFocus(), w != 0 ? TRUE : FALSE));
      return 0;
    case WM_CLOSE:  // the window goes; serve goes on, its icon stays
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_COMMAND:
      // Both the Close button and Esc, which IsDialogMessageW turns into IDCANCEL, arrive here.
      if (LOWORD(w) == IDCANCEL) ShowWindow(window_, SW_HIDE);
      if (LOWORD(w) == kOpen) Show();
      if (LOWORD(w) == kExit) PostQuitMessage(0);
      return 0;
    case kIconMessage:
      // The low word of `l` is what happened on the icon: the left button or a selection opens the
      // window, the right button the menu.
      if (LOWORD(l) == WM_LBUTTONUP || LOWORD(l) == WM_LBUTTONDBLCLK || LOWORD(l) == NIN_SELECT ||
          LOWORD(l) == NIN_KEYSELECT)
        Show();
      else if (LOWORD(l) == WM_RBUTTONUP || LOWORD(l) == WM_CONTEXTMENU)
        ShowMenu();
      return 0;
    case kOutboxChanged:
      // A hidden window skips reading the outbox; Show does it when the window opens.
      if (IsWindowVisible(window_)) FillOutbox();
      return 0;
    case kStateChanged:
      FillServerState();
      return 0;
    case kReceivedChanged:
      FillReceived();
      return 0;
    case kBalloon:
      ShowBalloon();
      return 0;
    default:
      return DefWindowProcW(window_, message, w, l);
  }
}

void ServeWindow::Create(HWND window) {
  const auto scaled = [this](int v) { return Scaled(v); };
  // A negative height asks for the size of the characters without the inner leading: 8 points at
  // 96 dpi are 8 * 96 / 72, rounded to 11 pixels.
  font_ = CreateFontW(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  // Layout at 96 dpi: a margin of 8, labels 13 high, the lists below their labels.
  constexpr int kWidth = 560, kMargin = 8, kLabel = 13, kGap = 6;
  constexpr int kJobsHeight = 180, kReceivedHeight = 100, kButtonW = 75, kButtonH = 23;
  struct Place {
    HWND window;
    int x, y, w, h;
  };
  std::vector<Place> places;
  // `y` runs down the window in unscaled units. The outbox label comes at 8 + 13 + 6 + 4 = 31, its
  // list at 46 and what follows at 232; the client area ends at 265 without the received faxes and
  // at 386 with them.
  int y = kMargin;
  HWND serverLabel = MakeChild(window, L"STATIC", L"Fax server:", SS_LEFT | SS_NOPREFIX, -1);
  // SS_NOPREFIX shows an ampersand in the state as it is, instead of underlining the next letter.
  state_ = MakeChild(window, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, -1);
  places.push_back({serverLabel, kMargin, y, 70, kLabel});
  places.push_back({state_, kMargin + 74, y, kWidth - 2 * kMargin - 74, kLabel});
  y += kLabel + kGap + 4;
  // The order of creation is the tab order: the label must come just before its list, so that
  // Alt+O leads there.
  HWND jobsLabel = MakeChild(window, L"STATIC", L"&Outbox:", SS_LEFT, -1);
  places.push_back({jobsLabel, kMargin, y, 200, kLabel});
  y += kLabel + 2;
  jobs_ = MakeList(window, L"Outbox", 100,
                   {{L"Job", 96},
                    {L"State", 60},
                    {L"Recipients", 114},
                    {L"Attempts", 64},
                    {L"Server jobs", 72},
                    {L"Reason", 130}},
                   scaled);
  places.push_back({jobs_, kMargin, y, kWidth - 2 * kMargin, kJobsHeight});
  y += kJobsHeight + kGap;
  if (receiving_) {
    receivedLabel_ = MakeChild(window, L"STATIC", L"", SS_LEFT, -1);
    places.push_back({receivedLabel_, kMargin, y, 300, kLabel});
    y += kLabel + 2;
    received_ = MakeList(
        window, L"Received faxes", 101,
        {{L"File", 120}, {L"Sender", 130}, {L"Pages", 48}, {L"Received", 110}, {L"Error", 128}},
        scaled);
    places.push_back({received_, kMargin, y, kWidth - 2 * kMargin, kReceivedHeight});
    y += kReceivedHeight + kGap;
  }
  y += 2;
  HWND close = MakeChild(window, L"BUTTON", L"&Close", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  places.push_back({close, kWidth - kMargin - kButtonW, y, kButtonW, kButtonH});
  y += kButtonH + kMargin;
  // Font and scaling are applied in one place, so the sizes above must stay unscaled.
  for (const Place& p : places) {
    SendMessageW(p.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    MoveWindow(p.window, Scaled(p.x), Scaled(p.y), Scaled(p.w), Scaled(p.h), FALSE);
  }
  // The frame around the client area, centred on the screen.
  RECT frame{0, 0, Scaled(kWidth), Scaled(y)};
  // The frame grows outward from the client area, so left and top become negative and the size is
  // taken as a difference.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  FillServerState();
  FillReceived();
}

void ServeWindow::FillOutbox() {
  SendMessageW(jobs_, WM_SETREDRAW, FALSE, 0);
  // Asked before the rows are deleted, which would lose it; -1 when none is selected.
  const int selected = static_cast<int>(SendMessageW(jobs_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  SendMessageW(jobs_, LVM_DELETEALLITEMS, 0, 0);
  OutboxListing listing;
  try {
    listing = ReadOutbox(outbox_);
  } catch (const std::exception& e) {
    // An outbox that cannot be read becomes a row with the reason, like a single unreadable file.
    listing.errors.push_back(e.what());
  }
  int row = 0;
  for (const OutboxEntry& job : listing.jobs)
    SetRow(
        jobs_, row++,
        {Wide(job.file), Wide(job.state), Wide(Joined(job.numbers), kCodePage1252),
         std::to_wstring(job.attempts), Wide(Joined(job.jobIds)), Wide(job.reason, kCodePage1252)});
  for (const std::string& error : listing.errors)
    SetRow(jobs_, row++, {L"", L"unreadable", L"", L"", L"", Wide(error)});
  if (row > 0) {
    // The selection is kept by row number, not by job: with row 4 selected and only 3 rows left,
    // it goes back to row 0.
    const int focus = selected >= 0 && selected < row ? selected : 0;
    LVITEMW item{};
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(jobs_, LVM_SETITEMSTATE, focus, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(jobs_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(jobs_, nullptr, TRUE);
}

void ServeWindow::FillServerState() {
  std::lock_guard lock(mutex_);
  SetWindowTextW(state_, Wide(serverState_).c_str());
}

void ServeWindow::FillReceived() {
  // Without receiving, Create makes neither this list nor its label.
  if (received_ == nullptr) return;
  std::lock_guard lock(mutex_);
  SendMessageW(received_, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (const ReceivedLine& fax : receivedFaxes_)
    SetRow(
        received_, row++,
        {Wide(fax.file), Wide(fax.sender), Wide(fax.pages), Wide(fax.received), Wide(fax.error)});
  // Not listed yet, listed (three faxes give "Received faxes (3):") or failed, with the error in
  // place of the count.
  const std::wstring label = !receivedListed_ ? L"&Received faxes: not listed yet"
                             : receivedError_.empty()
                                 ? L"&Received faxes (" + std::to_wstring(row) + L"):"
                                 : L"&Received faxes: " + Wide(receivedError_);
  SetWindowTextW(receivedLabel_, label.c_str());
}

void ServeWindow::ShowMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kOpen, L"&Open the faxes");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kExit, L"E&xit (stop serving)");
  SetMenuDefaultItem(menu, kOpen, FALSE);
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(window_);  // so that the menu closes when the user clicks elsewhere
  // The choice comes back as WM_COMMAND, with kOpen or kExit.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  // An empty message after the menu, without which it may vanish at once when opened the next
  // time.
  PostMessageW(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void ServeWindow::ShowBalloon() {
  std::vector<std::pair<std::string, std::string>> balloons;
  {
    std::lock_guard lock(mutex_);
    // Takes the whole queue, so the lock is not held while the shell is called. When two Notify
    // calls came before the first message was handled, the second message finds nothing left.
    balloons.swap(balloons_);
  }
  if (IsWindowVisible(window_)) FillOutbox();
  // The outbox list is refreshed even without an icon; the balloons are then dropped.
  if (!icon_) return;
  for (const auto& [title, text] : balloons) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window_;
    icon.uID = kIconId;
    // Only the balloon's fields are marked as valid, so the icon and its tip stay as they are.
    icon.uFlags = NIF_INFO;
    icon.dwInfoFlags = NIIF_ERROR;
    CopyInto(icon.szInfoTitle, Wide(title));
    CopyInto(icon.szInfo, Wide(text, kCodePage1252));
    Shell_NotifyIconW(NIM_MODIFY, &icon);
  }
}

}  // namespace faxbridge_cli
