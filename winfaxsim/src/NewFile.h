// A file made afresh: what the outbox writes a job into before renaming it.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace winfaxsim {

// Creates the file, which must not exist yet (a link at its name is never followed), and writes
// the bytes into it. On failure nothing it created is left behind; the error says why.
std::error_code WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace winfaxsim
