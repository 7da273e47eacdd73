// The password protected with the user's data protection (crypt32), and read from the console
// without echo.
#include <windows.h>

#include <dpapi.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "../StoredPassword.h"

namespace faxbridge_cli {

namespace {

// Reads the thread's last error, so it must be called straight after the call that failed.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " +
                           std::system_category().message(static_cast<int>(GetLastError())));
}

// The output blob of the Crypt*Data calls, freed with LocalFree; wiped where it held a secret.
std::string TakeBlob(DATA_BLOB& out, bool secret) {
  std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // SecureZeroMemory because the compiler may drop an ordinary clearing of memory that is freed
  // next.
  if (secret) SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return bytes;
}

// The blob points into `bytes` without copying, so `bytes` must outlive it. The cast is there
// because DATA_BLOB has no const pointer; the calls only read their input.
DATA_BLOB In(const std::string& bytes) {
  return {static_cast<DWORD>(bytes.size()),
          reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

std::string ProtectForUser(const std::string& bytes) {
  DATA_BLOB in = In(bytes);
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"faxbridge serve", nullptr, nullptr, nullptr,
                        CRYPTPROTECT_UI_FORBIDDEN, &out))
    Fail("cannot protect the password");
  return TakeBlob(out, false);
}

std::string UnprotectForUser(const std::string& blob) {
  DATA_BLOB in = In(blob);
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    Fail("it was not protected by this user");
  return TakeBlob(out, true);
}

std::string ReadPasswordWithoutEcho(const char* prompt) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails on a pipe or a file, which tells them from a console.
  const bool console = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
  std::string line;
  if (console) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    // Line input stays on, so that Backspace still edits the line and the read returns at Enter.
    SetConsoleMode(input, (mode & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT);
    std::wstring wide;
    for (;;) {
      wchar_t ch = 0;
      DWORD read = 0;
      // Enter arrives as CR LF: the CR is dropped and the LF ends the line, as does a failed or
      // empty read.
      if (!ReadConsoleW(input, &ch, 1, &read, nullptr) || read == 0 || ch == L'\n') break;
      if (ch != L'\r') wide += ch;
    }
    // The console keeps its mode after the program ends, so the echo must be restored here. The
    // line break is printed because the user's Enter was not echoed.
    SetConsoleMode(input, mode);
    std::fprintf(stderr, "\n");
    if (!wide.empty()) {
      // An empty text is left out because the conversion fails on length 0. The first call only
      // counts the bytes, without a terminator since the length is given: "é1" is 2 characters and
      // 3 bytes.
      const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
      line.resize(static_cast<size_t>(n));
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), line.data(), n,
                          nullptr, nullptr);
      SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
    }
  } else {
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return line;
}

}  // namespace faxbridge_cli
