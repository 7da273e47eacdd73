// Text between the program's narrow strings (the ANSI code page, as Windows hands the command
// line) and the wide strings of the window and the system's logs.
#pragma once

#include <windows.h>

#include <string>

namespace faxbridge_cli {

inline std::wstring Wide(const std::string& text, UINT codePage = CP_ACP) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace faxbridge_cli
