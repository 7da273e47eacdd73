#include "HintWindow.h"

#include <algorithm>

#include "ControlWindow.h"

namespace vcl::win32 {

namespace {
constexpr char kClassName[] = "THintWindow";
constexpr int kInset = 2;

HFONT FontOf(HWND hint) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(hint, GWLP_USERDATA)); }

std::string TextOf(HWND hint) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(hint)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(hint, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Paint(HWND hint) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hint, &ps);
  RECT client{};
  GetClientRect(hint, &client);
  SetBkColor(dc, GetSysColor(COLOR_INFOBK));
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  HFONT font = FontOf(hint);
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  const std::string text = TextOf(hint);
  ExtTextOutA(dc, kInset, kInset, ETO_OPAQUE, &client, text.data(), static_cast<UINT>(text.size()),
              nullptr);
  SelectObject(dc, old);
  EndPaint(hint, &ps);
}

LRESULT CALLBACK HintProc(HWND hint, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(hint);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProcA(hint, message, wParam, lParam);
  }
}

SIZE TextSize(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}
}  // namespace

void ShowHint(HWND& hint, HWND owner, HFONT font, const std::string& text, POINT at) {
  if (hint == nullptr) {
    static const char* const name = RegisterControlClass(kClassName, HintProc, "hint");
    hint = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, name, "",
                           WS_POPUP | WS_BORDER, 0, 0, 0, 0, GetAncestor(owner, GA_ROOT), nullptr,
                           ThisModule(), nullptr);
    if (hint == nullptr) return;  // no hint: the text stays in the grid and its screen reader
  }
  SetWindowLongPtrA(hint, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(font));
  const SIZE size = TextSize(font, text);
  RECT frame{0, 0, size.cx + 2 * kInset, size.cy + 2 * kInset};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // On the screen that holds the point, moved in from its right and bottom edges.
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &screen);
  const RECT& work = screen.rcWork;
  const int x = std::max<int>(work.left, std::min<int>(at.x, work.right - width));
  const int y = std::max<int>(work.top, std::min<int>(at.y, work.bottom - height));
  RECT now{};
  GetWindowRect(hint, &now);
  if (IsWindowVisible(hint) && now.left == x && now.top == y && TextOf(hint) == text) return;
  SetWindowTextA(hint, text.c_str());
  SetWindowPos(hint, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hint, nullptr, FALSE);
}

void HideHint(HWND hint) {
  if (hint != nullptr && IsWindowVisible(hint))
    SetWindowPos(hint, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
}

void DestroyHint(HWND& hint) {
  // Gone already when its owner, the top-level window, is being destroyed.
  if (hint != nullptr && IsWindow(hint)) DestroyWindow(hint);
  hint = nullptr;
}

}  // namespace vcl::win32
