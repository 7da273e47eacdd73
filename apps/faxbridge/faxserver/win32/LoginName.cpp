#include "LoginName.h"

#include <cstdlib>

namespace faxbridge_cli {

std::optional<std::string> LoginName() {
  if (const char* name = std::getenv("USERNAME"); name && *name) return name;
  return std::nullopt;
}

}  // namespace faxbridge_cli
