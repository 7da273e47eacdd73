// The windows of a form while it is shown: one per control, laid out as the controls are and
// kept in step with them after each event.
#pragma once

#include <windows.h>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <vcl/Forms.h>

namespace vcl::win32 {

class FormWindows;

// What a control's window keeps in its user data.
struct ControlWindow {
  TControl* control = nullptr;
  FormWindows* form = nullptr;
  HWND window = nullptr;
  HFONT font = nullptr;
  // Of a grid: the first scrolling row shown, and whether a mouse drag is selecting.
  int topRow = 0;
  bool dragging = false;
};

// The record of a window made by FormWindows, or null.
ControlWindow* ControlWindowOf(HWND window);

// For the window procedures of our classes: keeps the record passed at creation (on
// WM_NCCREATE) and gives the record of `window` once it is the record's window; null before.
ControlWindow* ControlWindowFor(HWND window, UINT message, LPARAM lParam);

// The module our window classes are registered in: the one holding this code.
HINSTANCE ThisModule();

// Registers a window class of ours (arrow cursor, in ThisModule) and gives its name; `what`
// names it in the error raised when the system refuses.
const char* RegisterControlClass(const char* name, WNDPROC proc, const char* what);

// An RGB value for a TColor (system colours from the system).
COLORREF ColorRefOf(TColor color);

class FormWindows {
 public:
  // Makes the frame and the controls' windows, hidden, the frame owned by `owner` (may be
  // null). Raises vcl::Exception when a window cannot be made.
  FormWindows(TForm& form, HWND owner);
  ~FormWindows();
  FormWindows(const FormWindows&) = delete;
  FormWindows& operator=(const FormWindows&) = delete;

  HWND Frame() const { return frame_; }
  TForm& Form() const { return form_; }

  // Shows the frame, active, with the focus on the first control of the tab order.
  void Show();
  // The display is over: the form has a modal result, failed, or its frame is gone or hidden.
  bool Done() const;
  // Runs form code for a window procedure, then brings the windows in step with the controls.
  // An exception is kept, ends the display and is raised again by RethrowFailure.
  template <class F>
  void Run(F&& code) noexcept {
    try {
      code();
      Sync();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
    }
  }
  void RethrowFailure() const;

  // A click on a button's window, from the button or from the dialog keys.
  void Clicked(HWND button);
  // The same for the button whose window has that control id.
  void ClickedId(int id);
  // Escape and Enter with no button of theirs focused: the Cancel or Default button, if any.
  void PressCancel();
  void PressDefault();

 private:
  void MakeChildren(TWinControl& parent, HWND parentWindow);
  HFONT FontFor(const TFont& font);
  void Sync();

  TForm& form_;
  HWND frame_ = nullptr;
  std::unique_ptr<ControlWindow> frameRecord_;
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::vector<std::pair<AnsiString, HFONT>> fonts_;  // by face, height, style, charset
  std::exception_ptr failure_;
};

}  // namespace vcl::win32
