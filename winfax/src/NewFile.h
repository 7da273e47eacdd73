// Files made afresh and renamed into place: how the outbox stores a job so that no job replaces
// another and a job stored stays stored.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace winfax {

// Creates the file, which must not exist yet (a link at its name is never followed), writes the
// bytes into it and flushes them to the disk. On failure nothing it created is left behind; the
// error says why (std::errc::file_exists when the name was taken).
std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

// Gives the file `from` the name `to` unless something has that name already (then
// std::errc::file_exists, and nothing changed), and flushes the folder's new entry to the disk.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file `from` the name `to`, replacing what has that name in one step, and flushes the
// folder's entry to the disk: how a stored file is rewritten. On Windows a reader holding `to`
// open delays it (up to about two seconds) rather than failing it.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace winfax
