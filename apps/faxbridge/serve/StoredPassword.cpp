/*
 * Keeps a password on disk only in the form ProtectForUser gives it, and turns it back with
 * UnprotectForUser. Having none stored is an ordinary answer, while a stored one that cannot be
 * read or turned back is an error.
 */
#include "StoredPassword.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "OutputFile.h"
#include "Settings.h"

namespace faxbridge_cli {

std::filesystem::path StoredPasswordFile() { return SettingsFile("serve.password"); }

void StorePassword(const std::string& password) {
  // Protected first, so a failure here leaves an earlier stored password untouched.
  const std::string blob = ProtectForUser(password);
  const std::filesystem::path file = StoredPasswordFile();
  if (file.empty())
    throw std::runtime_error("no folder for the stored password (APPDATA is not set)");
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error)
    throw std::runtime_error("cannot make " + file.parent_path().string() + ": " + error.message());
  WriteOutputFile(file.string(), blob, TExisting::Replace);
}

std::optional<std::string> StoredPassword() {
  const std::filesystem::path file = StoredPasswordFile();
  if (file.empty()) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set but not its end-of-file bit, so it is
  // reported here rather than passed on as an empty blob.
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + file.string());
  try {
    return UnprotectForUser(blob);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("cannot use the stored password " + file.string() + ": " + e.what() +
                             "; set it again with faxbridge serve --set-password");
  }
}

}  // namespace faxbridge_cli
