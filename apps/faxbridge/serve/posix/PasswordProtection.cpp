// There is no user data protection off Windows: the password stays in a file of the user's own
// (--password-file) or the environment.
#include "../StoredPassword.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {
[[noreturn]] void NoProtection() {
  throw UsageError(
      "--set-password: only on Windows, where the password is protected for the user; "
      "here give --password-file or the environment");
}
}  // namespace

std::string ProtectForUser(const std::string&) { NoProtection(); }

std::string UnprotectForUser(const std::string&) { NoProtection(); }

std::string ReadPasswordWithoutEcho(const char*) { NoProtection(); }

}  // namespace faxbridge_cli
