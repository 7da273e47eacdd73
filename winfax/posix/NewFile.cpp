/*
 * Writes files and renames them into place with POSIX calls, so that contents and name both
 * outlast a crash. A NewFile keeps its first error while it is written, Finish flushes the data,
 * and the rename functions then flush the folder that holds the new name. Errors are returned, not
 * thrown, for the caller to tell a taken name from other failures.
 */
#include <winfax/NewFile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace winfax {

namespace {
// The generic category lets EEXIST compare equal to std::errc::file_exists.
std::error_code LastError() { return {errno, std::generic_category()}; }

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round offers the
    // other 6.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Flushes the folder's entries, so that a name given in it survives a crash.
std::error_code SyncFolder(const std::filesystem::path& file) {
  // A bare file name has an empty parent path, which open would refuse.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  std::error_code error;
  // A file system that cannot sync a folder (EINVAL) keeps its entries as it can.
  if (::fsync(fd) != 0 && errno != EINVAL) error = LastError();
  ::close(fd);
  return error;
}
}  // namespace

NewFile::NewFile(std::filesystem::path path) : path_(std::move(path)) {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0)
    error_ = LastError();
  else
    handle_ = fd;
}

NewFile::~NewFile() {
  // Without a descriptor there is nothing to remove: Finish has dealt with the file, or the name
  // was another's.
  if (handle_ < 0) return;
  ::close(static_cast<int>(handle_));
  ::unlink(path_.c_str());
}

void NewFile::Write(std::string_view bytes) {
  if (handle_ >= 0 && !error_) error_ = WriteAll(static_cast<int>(handle_), bytes);
}

std::error_code NewFile::Finish() {
  if (handle_ < 0) return error_;
  const int fd = static_cast<int>(handle_);
  // Cleared first, so that the destructor neither closes the descriptor again nor removes a
  // finished file.
  handle_ = -1;
  if (!error_ && ::fsync(fd) != 0) error_ = LastError();
  if (::close(fd) != 0 && !error_) error_ = LastError();
  if (error_) ::unlink(path_.c_str());
  return error_;
}

std::error_code RenameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return SyncFolder(to);
  // A file system without the flag: a hard link refuses an existing name as well.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return LastError();
#endif
  if (::link(from.c_str(), to.c_str()) != 0) return LastError();
  ::unlink(from.c_str());
  return SyncFolder(to);
}

std::error_code RenameReplacing(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  return SyncFolder(to);
}

}  // namespace winfax
