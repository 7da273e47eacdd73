#include "StandardError.h"

#include <io.h>

#include <cstdio>

namespace faxbridge_cli {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace faxbridge_cli
