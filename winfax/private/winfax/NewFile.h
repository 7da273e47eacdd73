// Files made afresh and renamed into place: how the outbox stores a job so that no job replaces
// another and a job stored stays stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace winfax {

// A file made afresh, written piece by piece. It is created when constructed: the name must not
// exist yet, and a link at it is never followed. Finish flushes it to the disk. The first failure
// is kept: writes after it do nothing, and Finish returns it. A file this made and did not finish
// is removed, on failure and when destroyed.
class NewFile {
 public:
  explicit NewFile(std::filesystem::path path);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // The first failure met, std::errc::file_exists when the name was taken; none while all is
  // well.
  const std::error_code& Error() const { return error_; }
  // Appends the bytes.
  void Write(std::string_view bytes);
  // Flushes the file to the disk and closes it; the first failure met, and then the file is gone.
  std::error_code Finish();

 private:
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;  // the descriptor or handle while the file is open
  std::error_code error_;
};

// Creates the file, which must not exist yet (a link at its name is never followed), writes the
// bytes into it and flushes them to the disk. On failure nothing it created is left behind; the
// error says why (std::errc::file_exists when the name was taken).
inline std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  NewFile file(path);
  file.Write(bytes);
  return file.Finish();
}

// Gives the file `from` the name `to` unless something has that name already (then
// std::errc::file_exists, and nothing changed), and flushes the folder's new entry to the disk.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file `from` the name `to`, replacing what has that name in one step, and flushes the
// folder's entry to the disk: how a stored file is rewritten. On Windows a reader holding `to`
// open delays it (up to about two seconds) rather than failing it.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace winfax
