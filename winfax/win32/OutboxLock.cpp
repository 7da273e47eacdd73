#include <winfax/OutboxLock.h>

#include <windows.h>

#include <string>
#include <system_error>

#include "../src/OutboxFolder.h"

namespace winfax {

OutboxLock::OutboxLock(const std::filesystem::path& folder) {
  MakeOutboxFolder(folder);
  const std::filesystem::path path = folder / ".lock";
  // Opened with no sharing: a second open fails until this handle is closed, also by the
  // process's end.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION)
      throw OutboxInUseError("the outbox " + folder.string() + " is in use by another server");
    throw OutboxError("cannot lock " + path.string() + ": " +
                      std::system_category().message(static_cast<int>(code)));
  }
  handle_ = file;
}

OutboxLock::~OutboxLock() { CloseHandle(static_cast<HANDLE>(handle_)); }

}  // namespace winfax
