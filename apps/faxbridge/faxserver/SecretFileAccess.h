// Whether a file that holds a secret is its owner's alone.
#pragma once

#include <string>

namespace faxbridge_cli {

// As ssh does for its keys: a warning on standard error, naming `option`, when others may read
// the file (its POSIX permissions); on Windows nothing is checked.
void WarnWhereOthersMayRead(const std::string& option, const std::string& file);

}  // namespace faxbridge_cli
