// The pixels on the screen: what a window shows, captured as a bitmap, and written as PNG.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct Capture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row after row from the top

  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // How many different colours the capture holds.
  size_t Colours() const;
};

// The screen's pixels in the rectangle (screen coordinates), once the windows of `window`'s
// thread have painted what they had to.
Capture CaptureScreen(HWND window, const RECT& screen);
// The window whole, frame included.
Capture CaptureWindow(HWND window);
// The client area of the window.
Capture CaptureClient(HWND window);

// Writes the capture as a compressed PNG file (RGB); false on failure.
bool WritePng(const Capture& capture, const std::string& path);

}  // namespace testing_support
