// The options that choose who answers a subcommand that talks to WinFax.
#pragma once

#include <CLI/CLI.hpp>

#include "Peer.h"

namespace faxbridge_cli {

// --embedded / --dde, --transcript and --outbox.
void AddPeerOptions(CLI::App& command, PeerOptions& peer);

}  // namespace faxbridge_cli
