// A modal message box made of standard controls: an optional icon, the text, a row of buttons.
#pragma once

#include <windows.h>

#include <vector>

#include <vcl/SysUtils.h>

namespace vcl::win32 {

struct MessageDialogButton {
  const char* caption;  // with its access key, e.g. "&Yes"
  int result;           // the modal result; mrNone leaves the box open
};

struct MessageDialogContent {
  AnsiString caption;
  AnsiString text;
  LPCSTR icon = nullptr;                     // a system icon (IDI_...), or none
  std::vector<MessageDialogButton> buttons;  // left to right; the first is the default
  int escapeResult = 0;                      // what Escape and the close box give
};

// Shows the box modal to `owner` (may be null) and returns the result of the button that closed
// it. Raises vcl::Exception when the box cannot be made.
int RunMessageDialog(HWND owner, const MessageDialogContent& content);

}  // namespace vcl::win32
