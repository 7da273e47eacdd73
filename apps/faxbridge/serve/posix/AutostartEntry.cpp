// There is no Run key off Windows.
#include "../Autostart.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {
[[noreturn]] void NoRunKey(const char* option) {
  throw UsageError(std::string(option) +
                   ": only on Windows, where serve is started at logon by the user's Run key");
}
}  // namespace

std::wstring InstallAutostart(const std::vector<std::wstring>&) { NoRunKey("--install-autostart"); }

bool RemoveAutostart() { NoRunKey("--remove-autostart"); }

}  // namespace faxbridge_cli
