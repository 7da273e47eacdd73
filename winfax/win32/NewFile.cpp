#include <winfax/NewFile.h>

#include <windows.h>

#include <utility>

namespace winfax {

namespace {
std::error_code LastError() {
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
    return std::make_error_code(std::errc::file_exists);
  return {static_cast<int>(error), std::system_category()};
}
}  // namespace

NewFile::NewFile(std::filesystem::path path) : path_(std::move(path)) {
  // CREATE_NEW fails when anything, a link included, has the name already.
  const HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    error_ = LastError();
  else
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

NewFile::~NewFile() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  DeleteFileW(path_.c_str());
}

void NewFile::Write(std::string_view bytes) {
  if (handle_ == -1) return;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  while (!bytes.empty() && !error_) {
    DWORD written = 0;
    const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0)
      error_ = LastError();
    else if (written == 0)
      error_ = std::make_error_code(std::errc::io_error);
    else
      bytes.remove_prefix(written);
  }
}

std::error_code NewFile::Finish() {
  if (handle_ == -1) return error_;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  if (!error_ && FlushFileBuffers(file) == 0) error_ = LastError();
  if (CloseHandle(file) == 0 && !error_) error_ = LastError();
  if (error_) DeleteFileW(path_.c_str());
  return error_;
}

std::error_code RenameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken; write-through returns
  // once the new entry is on the disk.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) == 0) return LastError();
  return {};
}

std::error_code RenameReplacing(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  // A reader that opened `to` without FILE_SHARE_DELETE (any std::ifstream, a viewer, a virus
  // scanner) holds the replacement off while it reads: try again for a while.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
        0)
      return {};
    const DWORD error = GetLastError();
    const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                      error == ERROR_LOCK_VIOLATION;
    if (!held || attempt == 100) return {static_cast<int>(error), std::system_category()};
    Sleep(20);
  }
}

}  // namespace winfax
