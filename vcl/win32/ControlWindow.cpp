/*
 * Ties windows to the records of their controls and holds helpers for window classes, colours and
 * button roles. A record enters as the creation parameter, is kept in the window's user data, and
 * is looked up there for later messages.
 */
#include "ControlWindow.h"

#include <string>

namespace vcl::win32 {

ControlWindow* ControlWindowOf(HWND window) {
  return reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

ControlWindow* ControlWindowFor(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  ControlWindow* record = ControlWindowOf(window);
  // The creator fills in record->window after the creation call returns, so messages sent during
  // creation get null here.
  return record != nullptr && record->window == window ? record : nullptr;
}

HINSTANCE ThisModule() {
  static const HINSTANCE module = [] {
    HMODULE m = nullptr;
    // The reference count is left alone, so the handle needs no FreeLibrary.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ThisModule), &m);
    return m != nullptr ? m : GetModuleHandleA(nullptr);
  }();
  return module;
}

const char* RegisterControlClass(const char* name, WNDPROC proc, const char* what) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  // A class that is already registered counts as success, so repeated calls are fine.
  if (RegisterClassA(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(std::string("Could not register the ") + what + "'s window class");
  return name;
}

COLORREF ColorRefOf(TColor color) {
  if ((color & kSystemColor) != 0) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

bool ClickButtonWithRole(TWinControl& parent, bool (TButton::*role)() const) {
  // Depth first: a container's buttons come before its next sibling.
  for (TWinControl* child : parent.TabList()) {
    if (auto* button = dynamic_cast<TButton*>(child); button != nullptr && (button->*role)()) {
      button->Click();
      return true;
    }
    if (ClickButtonWithRole(*child, role)) return true;
  }
  return false;
}

}  // namespace vcl::win32
