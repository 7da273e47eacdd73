/*
 * Creates a file under an unused name and writes the bytes through a Win32 handle, in pieces where
 * needed. Any error after the creation removes the file again.
 */
#include "../src/NewFile.h"

#include <windows.h>

namespace winfaxsim {

namespace {
std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
}  // namespace

std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  // CREATE_NEW fails when anything, a link included, has the name already.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // Returns before the delete below, so whatever already had the name stays.
  if (file == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error;
  while (!bytes.empty() && !error) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so large data goes in steps of at most 256 MiB: 600 MiB is
    // written as 256, 256 and 88.
    const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
    // Success with nothing written counts as an I/O error, or the loop would never end.
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0)
      error = LastError();
    else if (written == 0)
      error = std::make_error_code(std::errc::io_error);
    else
      bytes.remove_prefix(written);
  }
  if (CloseHandle(file) == 0 && !error) error = LastError();
  // Must come after CloseHandle: the file was opened without sharing, so it cannot be deleted
  // while the handle is open.
  if (error) DeleteFileW(path.c_str());
  return error;
}

}  // namespace winfaxsim
