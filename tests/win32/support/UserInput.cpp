// Mouse and key input sent through the system's input queue.
#include "UserInput.h"

#include <vector>

namespace testing_support {

namespace {
// Each event is sent alone and followed by this pause, so a press is not queued right behind the
// move it depends on.
constexpr DWORD kSettleMs = 30;  // for the receiving thread to take each event

INPUT MouseInput(DWORD flags, POINT screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the primary screen.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // Adding half the width before dividing rounds to nearest: x = 960 on a 1920 wide screen gives
  // (62914560 + 960) / 1920 = 32768.
  input.mi.dx = static_cast<LONG>((screen.x * 65536 + width / 2) / width);
  input.mi.dy = static_cast<LONG>((screen.y * 65536 + height / 2) / height);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return input;
}

void Send(INPUT input) {
  SendInput(1, &input, sizeof input);
  Sleep(kSettleMs);
}
}  // namespace

void MovePointerTo(POINT screen) { Send(MouseInput(0, screen)); }

void ClickAt(POINT screen) {
  Send(MouseInput(0, screen));
  Send(MouseInput(MOUSEEVENTF_LEFTDOWN, screen));
  Send(MouseInput(MOUSEEVENTF_LEFTUP, screen));
}

void DragFromTo(POINT from, POINT to) {
  constexpr int kSteps = 5;
  Send(MouseInput(0, from));
  Send(MouseInput(MOUSEEVENTF_LEFTDOWN, from));
  // Starts at 1 because the press already happened at the start point; the last step lands exactly
  // on the target. From x 10 to 60 the moves go to 20, 30, 40, 50 and 60.
  for (int i = 1; i <= kSteps; ++i)
    Send(MouseInput(
        0, {from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps}));
  Send(MouseInput(MOUSEEVENTF_LEFTUP, to));
}

// Building the vector explicitly selects the other overload; passing the list on would call this
// function again.
void PressKeys(std::initializer_list<WORD> keys) { PressKeys(std::vector<WORD>(keys)); }

void PressKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  // The iterator is decremented before it is read, so the walk starts at the last key and an empty
  // list adds nothing.
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *--it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  for (INPUT& input : inputs) Send(input);
}

void TurnWheel(POINT screen, int delta) {
  Send(MouseInput(0, screen));
  INPUT input = MouseInput(MOUSEEVENTF_WHEEL, screen);
  // A negative delta keeps its bits in the unsigned field: -120 is stored as 4294967176.
  input.mi.mouseData = static_cast<DWORD>(delta);
  Send(input);
}

POINT ScreenPoint(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

}  // namespace testing_support
