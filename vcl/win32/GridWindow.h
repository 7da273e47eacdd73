// The string grid's window: a class of our own that paints the shown rows of the grid and
// moves its current cell and selection by mouse and arrow keys. A text longer than its column
// ends in an ellipsis and shows whole in a hint. No editing, no resizing.
#pragma once

#include <windows.h>

#include "ControlWindow.h"

namespace vcl::win32 {

// The window class's name; registered on first use.
const char* GridWindowClass();

// Keeps the window in step with its grid: the top row inside the rows, the scroll bar, the
// picture.
void SyncGridWindow(ControlWindow& record);

}  // namespace vcl::win32
