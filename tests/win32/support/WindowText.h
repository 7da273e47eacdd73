// What a window shows of itself: its class name and its text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace testing_support {

inline std::string ClassOf(HWND window) {
  char name[256] = {};
  return std::string(name, static_cast<std::size_t>(GetClassNameA(window, name, sizeof name)));
}

inline std::string TextOf(HWND window) {
  char text[1024] = {};
  return std::string(text, static_cast<std::size_t>(GetWindowTextA(window, text, sizeof text)));
}

}  // namespace testing_support
