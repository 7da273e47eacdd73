#include "LoginName.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace faxbridge_cli {

std::optional<std::string> LoginName() {
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) return entry->pw_name;
  if (const char* name = std::getenv("LOGNAME"); name && *name) return name;
  return std::nullopt;
}

}  // namespace faxbridge_cli
