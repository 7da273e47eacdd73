// The outbox's folder, made when a job or a server first needs it.
#pragma once

#include <filesystem>
#include <system_error>

#include <winfax/Outbox.h>

namespace winfax {

// Makes the folder (and its parents) unless it is there; OutboxError, naming it, when it cannot
// be made or is no folder.
inline void MakeOutboxFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw OutboxError("cannot make the outbox folder " + folder.string() + ": " + error.message());
  if (!std::filesystem::is_directory(folder, error))
    throw OutboxError("cannot use " + folder.string() + " as the outbox: " +
                      (error ? error : std::make_error_code(std::errc::not_a_directory)).message());
}

}  // namespace winfax
