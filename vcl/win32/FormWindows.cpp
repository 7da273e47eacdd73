// The frame is a dialog made from an in-memory template with no items, so the dialog keys
// (Tab, access keys) work; each control's window is made and placed from the control.
#include "FormWindows.h"

#include <vcl/ExtCtrls.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

#include <cstring>
#include <string>

#include "GridWindow.h"
#include "PanelWindow.h"

namespace vcl::win32 {

namespace {
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL

struct FrameStyle {
  DWORD style;
  DWORD exStyle;
};

// Maps border style and icons to window styles. Without the system menu the help, minimize and
// maximize icons are left out too. WS_VISIBLE is never set, so the frame stays hidden until Show.
FrameStyle FrameStyleOf(const TForm& form) {
  const TBorderIcons icons = form.BorderIcons();
  const bool menu = icons.Contains(TBorderIcon::biSystemMenu);
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  DWORD exStyle = 0;
  switch (form.BorderStyle()) {
    case TFormBorderStyle::bsNone:
      return {style, exStyle};
    case TFormBorderStyle::bsDialog:
      style |= WS_CAPTION | DS_MODALFRAME | (menu ? WS_SYSMENU : 0);
      exStyle |= WS_EX_DLGMODALFRAME |
                 (menu && icons.Contains(TBorderIcon::biHelp) ? WS_EX_CONTEXTHELP : 0);
      return {style, exStyle};
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
      style |= WS_CAPTION | (menu ? WS_SYSMENU : 0) |
               (form.BorderStyle() == TFormBorderStyle::bsSizeToolWin ? WS_THICKFRAME : 0);
      return {style, exStyle | WS_EX_TOOLWINDOW};
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsSizeable:
      style |= WS_CAPTION |
               (form.BorderStyle() == TFormBorderStyle::bsSizeable ? WS_THICKFRAME : WS_BORDER);
      if (menu) {
        style |= WS_SYSMENU;
        if (icons.Contains(TBorderIcon::biMinimize)) style |= WS_MINIMIZEBOX;
        if (icons.Contains(TBorderIcon::biMaximize)) style |= WS_MAXIMIZEBOX;
      }
      return {style, exStyle};
  }
  return {style, exStyle};
}

// A dialog template with no items: style, extended style, no items, a size the frame replaces,
// no menu, the dialog class, no title.
std::vector<WORD> FrameTemplate(const FrameStyle& s) {
  // Each 32-bit style goes in as two words, the low one first. The next three zeros are the item
  // count, x and y; the 10 by 10 size lasts only until PlaceFrame.
  return {LOWORD(s.style),
          HIWORD(s.style),
          LOWORD(s.exStyle),
          HIWORD(s.exStyle),
          0,
          0,
          0,
          10,
          10,
          0,
          0,
          0,
          0};
}

// WM_INITDIALOG brings the frame's record, which is kept in DWLP_USER. Messages that come earlier
// find null there and are left to the dialog manager, as are those answered with FALSE.
INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(frame, DWLP_USER, lParam);
    // FALSE keeps the dialog manager from setting the focus itself; Show does that.
    return FALSE;
  }
  auto* record = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(frame, DWLP_USER));
  if (record == nullptr) return FALSE;
  // The downcast holds because the FormWindows constructor sets itself as the host of the frame's
  // record.
  FormWindows& windows = static_cast<FormWindows&>(*record->host);
  switch (message) {
    case WM_CLOSE:  // the close box, the system menu, Alt+F4
      windows.Run([&windows] { windows.Form().Close(); });
      return TRUE;
    case WM_COMMAND:
      // Escape and Enter from the dialog keys pass this test too, since their high word is 0, the
      // value of BN_CLICKED.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (lParam != 0) {  // a button of the frame's own
        windows.Clicked(reinterpret_cast<HWND>(lParam));
      } else if (LOWORD(wParam) >= kFirstControlId) {  // Enter on a focused button
        windows.ClickedId(LOWORD(wParam));
      } else if (LOWORD(wParam) == IDCANCEL) {
        windows.Press(&TButton::Cancel);
      } else if (LOWORD(wParam) == IDOK) {
        windows.Press(&TButton::Default);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The form gives the size of its client area. AdjustWindowRectEx grows that by the borders and
// caption of the frame's actual styles, which makes left and top negative; hence the subtractions
// below.
void PlaceFrame(HWND frame, const TForm& form, Scaling scale) {
  RECT r{0, 0, scale(form.ClientWidth()), scale(form.ClientHeight())};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(frame, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(frame, GWL_EXSTYLE)));
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  int left = scale(form.Left());
  int top = scale(form.Top());
  if (form.Position() == TPosition::poScreenCenter ||
      form.Position() == TPosition::poDesktopCenter) {
    // On a screen 1920 pixels wide a frame of 400 starts at 760. SM_CXSCREEN and SM_CYSCREEN
    // measure the primary monitor.
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetWindowPos(frame, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fonts with equal keys share one HFONT, so every attribute FontFor uses must be part of the key.
// One left out would give a control another control's font.
AnsiString FontKey(const TFont& font) {
  return font.Name() + "|" + IntToStr(font.Height()) + "|" + IntToStr(font.Charset()) + "|" +
         (font.Style().Contains(TFontStyle::fsBold) ? "b" : "") +
         (font.Style().Contains(TFontStyle::fsItalic) ? "i" : "") +
         (font.Style().Contains(TFontStyle::fsUnderline) ? "u" : "") +
         (font.Style().Contains(TFontStyle::fsStrikeOut) ? "s" : "");
}

// The first control in tab order that takes the focus.
HWND FirstTabStop(HWND parent) {
  // Depth first. A hidden or disabled window is skipped together with all it contains, because
  // nothing inside it could take the focus.
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if ((style & WS_VISIBLE) == 0 || (style & WS_DISABLED) != 0) continue;
    if ((style & WS_TABSTOP) != 0) return child;
    if (HWND inner = FirstTabStop(child)) return inner;
  }
  return nullptr;
}
}  // namespace

namespace {
// The screen's pixels per inch over the form's.
Scaling ScalingFor(const TForm& form) {
  // Falls back to a ratio of one when the screen gives no usable value, and to 96 when the form
  // has none. A form made at 96 on a screen of 144 is scaled by 1.5.
  Scaling scale;
  scale.design = form.PixelsPerInch() > 0 ? form.PixelsPerInch() : 96;
  scale.screen = scale.design;
  if (HDC screen = GetDC(nullptr)) {
    scale.screen = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  if (scale.screen <= 0) scale.screen = scale.design;
  return scale;
}
}  // namespace

FormWindows::FormWindows(TForm& form, HWND owner) : form_(form), scale_(ScalingFor(form)) {
  const std::vector<WORD> frameTemplate = FrameTemplate(FrameStyleOf(form));
  // The record must exist before the dialog is made, because WM_INITDIALOG delivers it during the
  // creation call.
  frameRecord_ = std::make_unique<ControlWindow>();
  frameRecord_->control = &form;
  frameRecord_->host = this;
  frame_ = CreateDialogIndirectParamA(
      ThisModule(), reinterpret_cast<LPCDLGTEMPLATEA>(frameTemplate.data()), owner, FrameProc,
      reinterpret_cast<LPARAM>(frameRecord_.get()));
  if (frame_ == nullptr)
    throw Exception("Could not make the window of " + form.Name() + " (error " +
                    IntToStr(GetLastError()) + ")");
  frameRecord_->window = frame_;
  try {
    SetWindowTextA(frame_, form.Caption().c_str());
    PlaceFrame(frame_, form, scale_);
    MakeChildren(form, frame_);
    Sync();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the frame and the fonts are
    // released here. Destroying the frame destroys the child windows with it; the fonts go after
    // the windows that use them.
    DestroyWindow(frame_);
    for (auto& [key, font] : fonts_) DeleteObject(font);
    throw;
  }
}

FormWindows::~FormWindows() {
  // Runs while controls_ is still alive, so child windows that get messages during their
  // destruction still find their records.
  DestroyWindow(frame_);
  for (auto& [key, font] : fonts_) DeleteObject(font);
}

// Makes a window for each control in tab order, then for the controls inside it. Whatever is
// neither a button nor a string grid gets the panel class, as a container.
void FormWindows::MakeChildren(TWinControl& parent, HWND parentWindow) {
  for (TWinControl* control : parent.TabList()) {
    const char* className = PanelWindowClass();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    AnsiString text;
    if (auto* button = dynamic_cast<TButton*>(control)) {
      className = "BUTTON";
      style |= WS_TABSTOP | (button->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      text = button->Caption();
    } else if (auto* grid = dynamic_cast<TStringGrid*>(control)) {
      className = GridWindowClass();
      style |= WS_TABSTOP | (grid->ScrollBars() == TScrollStyle::ssVertical ||
                                     grid->ScrollBars() == TScrollStyle::ssBoth
                                 ? WS_VSCROLL
                                 : 0);
      exStyle |= WS_EX_CLIENTEDGE;
    } else {
      style |= WS_CLIPCHILDREN;
      // Lets the dialog keys step into the container; without it Tab would not reach the controls
      // inside.
      exStyle |= WS_EX_CONTROLPARENT;
      if (auto* panel = dynamic_cast<TPanel*>(control)) text = panel->Caption();
    }
    if (control->Visible()) style |= WS_VISIBLE;
    if (!control->Enabled()) style |= WS_DISABLED;
    auto record = std::make_unique<ControlWindow>();
    record->control = control;
    record->host = this;
    // The id is 100 plus the index the record is about to get in controls_, and ClickedId relies
    // on that to find it again.
    const int id = kFirstControlId + static_cast<int>(controls_.size());
    HWND window = CreateWindowExA(
        exStyle, className, text.c_str(), style, scale_(control->Left()), scale_(control->Top()),
        scale_(control->Width()), scale_(control->Height()), parentWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), record.get());
    if (window == nullptr)
      throw Exception("Could not make the window of " + control->Name() + " (error " +
                      IntToStr(GetLastError()) + ")");
    record->window = window;
    // The system's BUTTON class does not keep the creation parameter, so the record is stored by
    // hand.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.get()));
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(*control->Font())), FALSE);
    // Added before the recursion, so that the first child counts on from here: a panel with id 100
    // has a first child with id 101.
    controls_.push_back(std::move(record));
    MakeChildren(*control, window);
  }
}

// Gives the cached font for an equal key or makes and keeps a new one. The handles belong to
// fonts_ and last as long as the windows, so callers must not delete them.
HFONT FormWindows::FontFor(const TFont& font) {
  const AnsiString key = FontKey(font);
  for (const auto& [k, f] : fonts_)
    if (k == key) return f;
  LOGFONTA lf{};
  lf.lfHeight = scale_(font.Height());
  lf.lfWeight = font.Style().Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Style().Contains(TFontStyle::fsItalic);
  lf.lfUnderline = font.Style().Contains(TFontStyle::fsUnderline);
  lf.lfStrikeOut = font.Style().Contains(TFontStyle::fsStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(font.Charset());
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Copies at most 31 characters; the zeroed structure supplies the terminator when a longer name
  // is cut.
  std::strncpy(lf.lfFaceName, font.Name().c_str(), LF_FACESIZE - 1);
  HFONT f = CreateFontIndirectA(&lf);
  if (f == nullptr) throw Exception("Could not make the font " + font.Name());
  fonts_.emplace_back(key, f);
  return f;
}

void FormWindows::Show() {
  ShowWindow(frame_, SW_SHOW);
  SetForegroundWindow(frame_);
  // WM_NEXTDLGCTL rather than SetFocus, so that the dialog manager also updates the default
  // button. TRUE says that wParam is a window handle.
  if (HWND first = FirstTabStop(frame_))
    SendMessageA(frame_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  UpdateWindow(frame_);
}

// Any one of these ends the display: a modal result, a kept exception, or a frame that is gone or
// hidden. Before Show the frame is still hidden, so the answer is already true then.
bool FormWindows::Done() const {
  // A frame hidden behind our back would leave nothing to close it with.
  return form_.ModalResult() != mrNone || failure_ || !IsWindow(frame_) || !IsWindowVisible(frame_);
}

void FormWindows::RethrowFailure() const {
  if (failure_) std::rethrow_exception(failure_);
}

void FormWindows::Clicked(HWND button) {
  ControlWindow* record = ControlWindowOf(button);
  // Ignores windows without a record and those that belong to another host.
  if (record == nullptr || record->host != this) return;
  if (auto* b = dynamic_cast<TButton*>(record->control)) Run([b] { b->Click(); });
}

void FormWindows::ClickedId(int id) {
  const size_t index = static_cast<size_t>(id - kFirstControlId);
  // Id 102 gives controls_[2]. For an id below 100 the index above wraps to a huge number, and the
  // first test rejects it.
  if (id >= kFirstControlId && index < controls_.size()) Clicked(controls_[index]->window);
}

void FormWindows::Press(bool (TButton::*role)() const) {
  // With no button of that role nothing is clicked, so Escape does nothing on a form without a
  // Cancel button.
  Run([this, role] { ClickButtonWithRole(form_, role); });
}

// Called from window procedures, where an exception must not pass through the system's frames. The
// first one is kept, which makes Done true, and RethrowFailure raises it outside; later ones are
// dropped. When the code throws, Sync is skipped.
void FormWindows::Run(const std::function<void()>& code) noexcept {
  try {
    code();
    Sync();
  } catch (...) {
    if (!failure_) failure_ = std::current_exception();
  }
}

// Compares each window with its control and changes only what differs, so an unchanged control is
// not moved or shown again.
void FormWindows::Sync() {
  for (auto& record : controls_) {
    const TControl& control = *record->control;
    HWND window = record->window;
    RECT r{};
    GetWindowRect(window, &r);
    // From screen coordinates to those of the parent's client area, which the control's position
    // is relative to; the 2 stands for the rectangle's two corners.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    const int left = scale_(control.Left()), top = scale_(control.Top());
    const int width = scale_(control.Width()), height = scale_(control.Height());
    if (r.left != left || r.top != top || r.right - r.left != width || r.bottom - r.top != height)
      SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if ((IsWindowEnabled(window) != FALSE) != control.Enabled()) {
      // A window that loses the focus with its button hands it on first, so the keys still work.
      if (!control.Enabled() && GetFocus() == window) SendMessageA(frame_, WM_NEXTDLGCTL, 0, FALSE);
      EnableWindow(window, control.Enabled());
    }
    // Reads the window's own style bit. IsWindowVisible would also be false while a parent is
    // hidden, as the frame is when the constructor calls Sync.
    const bool shown = (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
    // SW_SHOWNA shows the window without activating it.
    if (shown != control.Visible()) ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
    if (dynamic_cast<const TStringGrid*>(&control) != nullptr) SyncGridWindow(*record);
  }
}

}  // namespace vcl::win32
