/*
 * Creates a file under a name nothing holds yet and writes all the bytes through a POSIX
 * descriptor. The first error from writing or closing is kept, and the file is then removed.
 */
#include "../src/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace winfaxsim {

namespace {
std::error_code LastError() { return {errno, std::generic_category()}; }

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal that came before any byte was written is no failure, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}
}  // namespace

std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // Returns before the unlink below, so a file that already had the name is left alone.
  if (fd < 0) return LastError();
  std::error_code error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && !error) error = LastError();
  if (error) ::unlink(path.c_str());
  return error;
}

}  // namespace winfaxsim
