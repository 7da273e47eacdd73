// Input as a user gives it: the mouse moved, pressed and released at points on the screen, and
// keys pressed, all through the system's input queue.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace testing_support {

// Moves the mouse to the point (screen coordinates).
void MovePointerTo(POINT screen);
// Moves the mouse to the point (screen coordinates) and clicks the left button there.
void ClickAt(POINT screen);
// Presses the left button at `from`, moves to `to` in steps, and releases it there.
void DragFromTo(POINT from, POINT to);
// Presses the keys in order, then releases them in reverse: {VK_MENU, 'D'} is Alt+D.
void PressKeys(std::initializer_list<WORD> keys);
void PressKeys(const std::vector<WORD>& keys);
// Moves the mouse to the point and turns the wheel by `delta` (WHEEL_DELTA a notch, positive
// away from the user).
void TurnWheel(POINT screen, int delta);
// The centre of a window's part given in its client coordinates, in screen coordinates.
POINT ScreenPoint(HWND window, int x, int y);

}  // namespace testing_support
