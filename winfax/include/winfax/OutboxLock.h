// One server to an outbox: held for as long as a server delivers from the folder.
#pragma once

#include <filesystem>

#include <winfax/Outbox.h>

namespace winfax {

// The outbox is served already: another process holds its lock.
class OutboxInUseError : public OutboxError {
 public:
  using OutboxError::OutboxError;
};

// The lock file of an outbox folder, held for the object's life.
class OutboxLock {
 public:
  // Makes the folder if need be and takes its lock file ".lock". OutboxInUseError, naming the
  // folder, when another process holds it; OutboxError when it cannot be taken otherwise. The lock
  // goes with the process, however it ends.
  explicit OutboxLock(const std::filesystem::path& folder);
  ~OutboxLock();
  OutboxLock(const OutboxLock&) = delete;
  OutboxLock& operator=(const OutboxLock&) = delete;

 private:
  void* handle_ = nullptr;  // the open lock file
};

}  // namespace winfax
