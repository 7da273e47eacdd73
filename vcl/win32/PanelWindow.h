// The panel's window: a parent for other controls' windows that draws its bevels inside its
// own area and passes its buttons' clicks on.
#pragma once

namespace vcl::win32 {

// The window class's name; registered on first use.
const char* PanelWindowClass();

}  // namespace vcl::win32
