/*
 * Holds an outbox folder for one server at a time through an exclusive flock on a file inside it.
 * The lock belongs to the open descriptor, so closing it, or the process ending, frees the folder;
 * the file itself stays.
 */
#include <winfax/OutboxLock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "../src/OutboxFolder.h"

namespace winfax {

namespace {
std::string Cause() { return std::error_code(errno, std::generic_category()).message(); }
}  // namespace

OutboxLock::OutboxLock(const std::filesystem::path& folder) {
  MakeOutboxFolder(folder);
  const std::filesystem::path path = folder / ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw OutboxError("cannot open " + path.string() + ": " + Cause());
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    // Taken before close, which may change errno.
    const std::string cause = Cause();
    ::close(fd);
    if (held)
      throw OutboxInUseError("the outbox " + folder.string() + " is in use by another server");
    throw OutboxError("cannot lock " + path.string() + ": " + cause);
  }
  // Kept one higher, so that descriptor 0 does not become a null pointer.
  handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

OutboxLock::~OutboxLock() {
  ::close(static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1));
}

}  // namespace winfax
