// One server to an outbox: held for as long as a server delivers from the folder.
#pragma once

#include <filesystem>

#include <winfax/Outbox.h>

namespace winfax {

// The lock file of an outbox folder, held for the object's life.
class OutboxLock {
 public:
  // Makes the folder if need be and takes its lock file ".lock". OutboxError, naming the folder,
  // when another process holds it. The lock goes with the process, however it ends.
  explicit OutboxLock(const std::filesystem::path& folder);
  ~OutboxLock();
  OutboxLock(const OutboxLock&) = delete;
  OutboxLock& operator=(const OutboxLock&) = delete;

 private:
  void* handle_ = nullptr;  // the open lock file
};

}  // namespace winfax
