// Where standard error goes.
#pragma once

namespace faxbridge_cli {

// Whether standard error is a terminal (a console on Windows), where a progress line may be
// redrawn in place.
bool StandardErrorIsTerminal();

}  // namespace faxbridge_cli
