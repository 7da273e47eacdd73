// serve's entry under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run: DDE lives
// in the user's session, so serve starts at the user's logon, not as a service.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "../Autostart.h"

namespace faxbridge_cli {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunKeyName =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The registry functions return their error code, so the message is made from `status`, not from
// GetLastError.
[[noreturn]] void Fail(const std::string& what, LSTATUS status) {
  throw std::runtime_error(what + " " + kRunKeyName + ": " +
                           std::system_category().message(static_cast<int>(status)));
}

// A path too long for the buffer is cut and the buffer's size returned, so only a smaller result
// proves it whole: 260 returned for 260 characters means another try with 520.
std::wstring ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw std::runtime_error("cannot find the path of this program");
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The words come as one block that a single LocalFree releases; the first, the program itself, is
// left out because ThisProgram supplies its full path.
std::vector<std::wstring> ThisProcessArguments() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(CommandLineToArgvW(GetCommandLineW(), &count),
                                                      &LocalFree);
  if (!words) throw std::runtime_error("cannot read this program's command line");
  return std::vector<std::wstring>(words.get() + 1, words.get() + count);
}

// The first call returns the size with the terminator, the second the length without it: for
// `C:\a` 5, then 4. A path that cannot be resolved, or that outgrew the buffer between the calls,
// is returned as given.
std::wstring Absolute(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return path;
  full.resize(written);
  return full;
}

}  // namespace

std::wstring InstallAutostart(const std::vector<std::wstring>& pathOptions) {
  const std::wstring line = QuotedCommandLine(
      ThisProgram(), AutostartArguments(ThisProcessArguments(), pathOptions, Absolute));
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) Fail("cannot open", status);
  // The size is in bytes and includes the terminator, as REG_SZ wants: 10 characters make (10 + 1)
  // * 2 = 22. An entry already there is replaced.
  status =
      RegSetValueExW(key, kAutostartEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                     static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) Fail("cannot write the entry \"faxbridge serve\" under", status);
  return line;
}

// A missing Run key and a missing entry both give false, as there is nothing to remove; other
// errors throw.
bool RemoveAutostart() {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) Fail("cannot open", status);
  status = RegDeleteValueW(key, kAutostartEntry);
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) Fail("cannot remove the entry \"faxbridge serve\" from", status);
  return true;
}

}  // namespace faxbridge_cli
