// Sizes a message box to its text and buttons and centres it on the screen.
#pragma once

#include <windows.h>

#include <vector>

namespace vcl::win32 {

struct MessageDialogParts {
  HWND dialog;
  HWND icon;  // may be null
  HWND text;
  std::vector<HWND> buttons;  // left to right
};

// Places the parts in the dialog's font: the icon top left, the text beside it (wrapped at half
// the screen's width), the buttons in one centred row below, all of one width.
void LayOutMessageDialog(const MessageDialogParts& parts);

}  // namespace vcl::win32
