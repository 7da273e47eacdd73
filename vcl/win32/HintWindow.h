// A hint: a small popup with one line of text in the system's tooltip colours, shown near a
// control without taking the activation, and passing the mouse through to what lies below.
#pragma once

#include <windows.h>

#include <string>

namespace vcl::win32 {

// Shows `text` in the hint `hint` (made on first use, owned by `owner`'s top-level window) with
// its top left corner at `at` (screen coordinates), kept on the screen.
void ShowHint(HWND& hint, HWND owner, HFONT font, const std::string& text, POINT at);

// Hides the hint; nothing when there is none.
void HideHint(HWND hint);

// Destroys the hint and forgets it.
void DestroyHint(HWND& hint);

}  // namespace vcl::win32
