// The name of the user running the command, as HylaFAX's own clients log in by default.
#pragma once

#include <optional>
#include <string>

namespace faxbridge_cli {

// The login name (POSIX: the effective user's, else LOGNAME; Windows: USERNAME); nothing when
// it is unknown.
std::optional<std::string> LoginName();

}  // namespace faxbridge_cli
