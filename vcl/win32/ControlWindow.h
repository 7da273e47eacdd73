// The record a control's window keeps in its user data, and what our window classes share.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include "GridGeometry.h"

namespace vcl::win32 {

// What the windows of a shown form do for the window procedures of their controls.
class ControlHost {
 public:
  // Runs form code, then brings the windows in step with the controls. An exception is kept
  // and ends the display.
  virtual void Run(const std::function<void()>& code) noexcept = 0;
  // A click on a button's window, from the button or from the dialog keys.
  virtual void Clicked(HWND button) = 0;
  // From the form's lengths to the screen's pixels.
  virtual Scaling FormScaling() const = 0;

 protected:
  ~ControlHost() = default;
};

struct GridAccessibility;

// What a control's window keeps in its user data.
struct ControlWindow {
  TControl* control = nullptr;
  ControlHost* host = nullptr;
  HWND window = nullptr;
  HFONT font = nullptr;
  // Of a grid: the first scrolling row shown, whether a mouse drag is selecting, and the
  // wheel's turn not yet scrolled (less than a notch).
  int topRow = 0;
  bool dragging = false;
  int wheelDelta = 0;
  // Of a grid: what screen readers were last told, and the objects handed to them.
  std::shared_ptr<GridAccessibility> accessibility;
  // Of a grid: the hint with the whole text of a cut cell, the cell it shows, whether it
  // follows the mouse (else the current cell), and whether the mouse's leaving is awaited.
  HWND hint = nullptr;
  std::optional<GridCell> hintCell;
  bool hintFollowsMouse = false;
  bool awaitingMouseLeave = false;
};

// The record of a window made for a control, or null.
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

// Clicks the first button, in tab order under `parent`, that has the role (Cancel or Default);
// false when none has.
bool ClickButtonWithRole(TWinControl& parent, bool (TButton::*role)() const);

}  // namespace vcl::win32
