/*
 * Reads the texts back from a message box's controls, measures them in the dialog's font and
 * derives every position from those sizes. Lengths given in dialog units become pixels first, then
 * the text and the widest caption are measured, then the client area is worked out, and last the
 * controls and the dialog itself are moved. The controls must already hold their text, and the
 * dialog its font, when the layout runs.
 */
#include "MessageDialogLayout.h"

#include <algorithm>
#include <string>

namespace vcl::win32 {

namespace {
// Sizes in dialog units, as the Windows layout guidelines give them.
constexpr int kMarginDlu = 7;
constexpr int kButtonGapDlu = 4;
constexpr int kButtonWidthDlu = 50;
constexpr int kButtonHeightDlu = 14;
// Space on each side of a caption. It counts only for captions wider than 42 units, as 42 + 2 * 4
// is the normal width of 50.
constexpr int kButtonPaddingDlu = 4;
// DT_NOPREFIX matches the text control's SS_NOPREFIX: an ampersand is shown as it stands and must
// be measured so.
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

struct Extent {
  int cx;
  int cy;
};

// MapDialogRect scales by the dialog's own font. The rectangle starts at 0, 0, so its right and
// bottom edges are the converted sizes.
Extent Pixels(HWND dialog, int xDlu, int yDlu) {
  RECT r{0, 0, xDlu, yDlu};
  MapDialogRect(dialog, &r);
  return {static_cast<int>(r.right), static_cast<int>(r.bottom)};
}

// The buffer has one char more for the closing zero. The length asked for first may be larger than
// the text, so the string is cut to the count actually copied.
std::string TextOf(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The size DrawText needs for `text` in the selected font, wrapping at `width`.
Extent Measure(HDC dc, const std::string& text, int width, UINT format) {
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | format);
  return {static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
}

// The monitor's area without the taskbar. Its left and top need not be 0, so positions must be
// offset by them.
RECT WorkArea(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// Keeping the z-order matters for the controls, since it is also their tab order.
void Place(HWND window, int x, int y, int width, int height) {
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void LayOutMessageDialog(const MessageDialogParts& parts) {
  HWND dialog = parts.dialog;
  const RECT work = WorkArea(dialog);
  const int workWidth = static_cast<int>(work.right - work.left);
  const int workHeight = static_cast<int>(work.bottom - work.top);
  const Extent margin = Pixels(dialog, kMarginDlu, kMarginDlu);
  const Extent button = Pixels(dialog, kButtonWidthDlu, kButtonHeightDlu);
  const int buttonGap = Pixels(dialog, kButtonGapDlu, 0).cx;
  const int padding = Pixels(dialog, kButtonPaddingDlu, 0).cx;

  HDC dc = GetDC(dialog);
  // A fresh DC holds the system font, which would give wrong sizes for the controls' text.
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  const Extent text = Measure(dc, TextOf(parts.text), workWidth / 2, kTextFormat);
  // All buttons take the width of the widest. With a normal width of 75, a caption of 90 and a
  // padding of 6, each becomes 90 + 12 = 102.
  int buttonWidth = button.cx;
  for (HWND b : parts.buttons)
    buttonWidth = std::max(buttonWidth, Measure(dc, TextOf(b), 0, DT_SINGLELINE).cx + 2 * padding);
  SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);

  const Extent icon = parts.icon != nullptr
                          ? Extent{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}
                          : Extent{0, 0};
  const int count = static_cast<int>(parts.buttons.size());
  const int rowWidth = count * buttonWidth + (count - 1) * buttonGap;
  const int textLeft = margin.cx + (icon.cx > 0 ? icon.cx + margin.cx : 0);
  const int contentHeight = std::max(icon.cy, text.cy);
  // The wider of the two rows decides. With margins of 11, an icon of 32 and a text of 200, the
  // text starts at 54 and needs 265; a button row of 237 needs 259, so the client area is 265
  // wide.
  const int clientWidth = std::max(textLeft + text.cx + margin.cx, rowWidth + 2 * margin.cx);
  const int rowTop = margin.cy + contentHeight + margin.cy;
  const int clientHeight = rowTop + button.cy + margin.cy;

  if (parts.icon != nullptr) Place(parts.icon, margin.cx, margin.cy, icon.cx, icon.cy);
  // A text lower than the icon is centred against it; a taller one starts at the top margin.
  Place(parts.text, textLeft, margin.cy + (contentHeight - text.cy) / 2, text.cx, text.cy);
  int x = (clientWidth - rowWidth) / 2;
  for (HWND b : parts.buttons) {
    Place(b, x, rowTop, buttonWidth, button.cy);
    x += buttonWidth + buttonGap;
  }

  // The frame around the new client area keeps the borders and caption it has now.
  RECT frame{}, client{};
  GetWindowRect(dialog, &frame);
  GetClientRect(dialog, &client);
  const int width = clientWidth + static_cast<int>(frame.right - frame.left - client.right);
  const int height = clientHeight + static_cast<int>(frame.bottom - frame.top - client.bottom);
  // A box larger than the work area starts at its left or top edge rather than beyond it, so the
  // caption stays in reach.
  const int left = static_cast<int>(work.left) + std::max(0, (workWidth - width) / 2);
  const int top = static_cast<int>(work.top) + std::max(0, (workHeight - height) / 2);
  Place(dialog, left, top, width, height);
}

}  // namespace vcl::win32
