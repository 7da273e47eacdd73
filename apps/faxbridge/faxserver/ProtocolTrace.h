// -v/--verbose: the protocol exchange with a HylaFAX server, line by line on standard error.
#pragma once

#include <hylafax/Client.h>

namespace faxbridge_cli {

// Client options whose trace writes each line sent ("-> ") and received ("<- ") to standard
// error as "faxbridge: -> USER sales" (the client shows passwords as "****", also where the
// server echoes one). Without verbose, no trace.
hylafax::ClientOptions TracedClientOptions(bool verbose);

}  // namespace faxbridge_cli
