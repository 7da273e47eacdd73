// The fax server's password kept for serve in the user's application-data folder, protected
// for this user (Windows' data protection), never in the clear.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace faxbridge_cli {

// Where the protected password is: beside serve's settings file; empty when no folder is known.
std::filesystem::path StoredPasswordFile();

// Protects `password` for this user and writes it to StoredPasswordFile() (a new file renamed
// into place). A std::runtime_error naming the file when it cannot; a UsageError off Windows.
void StorePassword(const std::string& password);

// The stored password; std::nullopt when none is stored. A std::runtime_error naming the file
// when it is there but cannot be read or unprotected.
std::optional<std::string> StoredPassword();

// Asks for the password on the console without echo, or reads one line from a pipe; without its
// line end. A UsageError off Windows.
std::string ReadPasswordWithoutEcho(const char* prompt);

// For this user only: the bytes protected, and back. std::runtime_error on failure; a UsageError
// off Windows.
std::string ProtectForUser(const std::string& bytes);
std::string UnprotectForUser(const std::string& blob);

}  // namespace faxbridge_cli
