// Capturing a window's pixels from the screen.
#include "ScreenCapture.h"

#include <set>
#include <stdexcept>

#include "PngFile.h"

namespace testing_support {

namespace {
// Pixels come from the screen and not from the window, so a capture holds whatever is visible in
// the rectangle, even another window lying on top. CaptureWindow and CaptureClient only work out
// that rectangle; CaptureScreen has the window repaint, copies through a 32-bit DIB section and
// converts to COLORREF, which WritePng turns back for the PNG writer.
constexpr UINT kSendTimeoutMs = 5000;
}  // namespace

size_t Capture::Colours() const { return std::set<COLORREF>(pixels.begin(), pixels.end()).size(); }

Capture CaptureScreen(HWND window, const RECT& screen) {
  // Sent: returns once the thread has painted.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
  Sleep(100);
  Capture capture;
  capture.width = screen.right - screen.left;
  capture.height = screen.bottom - screen.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = capture.width;
  info.bmiHeader.biHeight = -capture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screenDc = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screenDc);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // If no bitmap could be made, pixels stays empty although width and height are set, so At must
  // not be used on such a capture.
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screenDc, screen.left, screen.top, SRCCOPY);
    // GDI may batch the copy; the flush completes it before bits is read directly.
    GdiFlush();
    const auto* bgra = static_cast<const std::uint32_t*>(bits);
    capture.pixels.reserve(static_cast<size_t>(capture.width) * capture.height);
    for (size_t i = 0; i < static_cast<size_t>(capture.width) * capture.height; ++i) {
      const std::uint32_t p = bgra[i];
      // The DIB holds 0x00RRGGBB and COLORREF is 0x00BBGGRR, so 0x00112233 becomes 0x00332211.
      capture.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    // A bitmap still selected into a DC cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screenDc);
  return capture;
}

Capture CaptureWindow(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return CaptureScreen(window, r);
}

Capture CaptureClient(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return CaptureScreen(window, r);
}

bool WritePng(const Capture& capture, const std::string& path) {
  std::vector<std::uint32_t> rgb;
  rgb.reserve(capture.pixels.size());
  for (COLORREF c : capture.pixels)
    rgb.push_back(std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 |
                  GetBValue(c));
  try {
    // With the path first, this picks the overload from PngFile.h and does not recurse.
    WritePng(path, capture.width, capture.height, rgb);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace testing_support
