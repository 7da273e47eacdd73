#include "StandardError.h"

#include <unistd.h>

#include <cstdio>

namespace faxbridge_cli {

bool StandardErrorIsTerminal() { return isatty(fileno(stderr)) != 0; }

}  // namespace faxbridge_cli
