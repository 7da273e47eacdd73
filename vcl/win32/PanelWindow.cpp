/*
 * Paints a panel from its control's current properties and handles the few messages that its
 * window needs. PanelProc looks up the window's record on each message; the record leads to the
 * control, the font and the host that receives button clicks. Painting works from the outside in,
 * with one rectangle that shrinks past each bevel and the border until the caption's area is left.
 */
#include "PanelWindow.h"

#include <windows.h>

#include <vcl/ExtCtrls.h>

#include "ControlWindow.h"

namespace vcl::win32 {

namespace {
constexpr char kClassName[] = "TPanel";

// Opaque text output with no characters fills the rectangle without a brush to make and free. It
// leaves the DC's background colour changed.
void Fill(HDC dc, const RECT& r, int sysColor) {
  SetBkColor(dc, GetSysColor(sysColor));
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// One bevel, a pixel wide per step, inside r; r shrinks by its width.
void DrawBevel(HDC dc, RECT& r, TPanelBevel bevel, int width) {
  // bvNone takes no room at all, while bvSpace draws nothing but still shrinks r below.
  if (bevel == TPanelBevel::bvNone) return;
  const int topLeft = bevel == TPanelBevel::bvLowered ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
  const int bottomRight = bevel == TPanelBevel::bvLowered ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
  // With a width of 2, a rectangle of 0, 0, 100, 40 ends as 2, 2, 98, 38. The bottom and right
  // lines are drawn last, so they own the corners they share with the others.
  for (int i = 0; i < width; ++i) {
    if (bevel != TPanelBevel::bvSpace) {
      Fill(dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
      Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
      Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
      Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    InflateRect(&r, -1, -1);
  }
}

void Paint(const ControlWindow& record) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(record.window, &ps);
  RECT r{};
  GetClientRect(record.window, &r);
  Fill(dc, r, COLOR_BTNFACE);
  if (const auto* panel = dynamic_cast<const TPanel*>(record.control)) {
    DrawBevel(dc, r, panel->BevelOuter(), panel->BevelWidth());
    InflateRect(&r, -panel->BorderWidth(), -panel->BorderWidth());
    DrawBevel(dc, r, panel->BevelInner(), panel->BevelWidth());
    if (!panel->Caption().empty()) {
      HGDIOBJ oldFont = SelectObject(dc, record.font);
      // Otherwise the caption would stand on a box of the colour that Fill used last.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorRefOf(panel->Font()->Color()));
      DrawTextA(dc, panel->Caption().data(), static_cast<int>(panel->Caption().size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, oldFont);
    }
  }
  EndPaint(record.window, &ps);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlWindow* record = ControlWindowFor(window, message, lParam);
  if (record == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(*record);
      return 0;
    // Reports the background as erased: Paint fills the whole client area, and erasing first would
    // only flicker.
    case WM_ERASEBKGND:
      return 1;
    // DefWindowProcA keeps no font for a window, so the record holds the handle for painting and
    // for WM_GETFONT.
    case WM_SETFONT:
      record->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(record->font);
    case WM_COMMAND:
      // BN_CLICKED is 0, which menu commands carry too; only a control's message has a window
      // handle in lParam.
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0)
        record->host->Clicked(reinterpret_cast<HWND>(lParam));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
}  // namespace

const char* PanelWindowClass() {
  static const char* const name = RegisterControlClass(kClassName, PanelProc, "panel");
  return name;
}

}  // namespace vcl::win32
