/*
 * Ties the options that choose a WinFax peer to the fields of the caller's PeerOptions. Parsing
 * writes straight into that object, so it must outlive the command's parse.
 */
#include "PeerCommandOptions.h"

#include <string>

namespace faxbridge_cli {

void AddPeerOptions(CLI::App& command, PeerOptions& peer) {
  auto* embedded = command.add_flag_callback(
      "--embedded", [&peer] { peer.embedded = true; },
      std::string("Use the in-process winfaxsim") + (EmbeddedByDefault() ? " (the default)" : ""));
  auto* dde = command.add_flag_callback(
      "--dde", [&peer] { peer.embedded = false; },
      std::string("Use the platform's DDE, to WinFax") +
          (EmbeddedByDefault() ? " (here: no real DDE, so no WinFax answers)" : " (the default)"));
  // Both flags write the same field, so giving them together is refused; with neither, it stays
  // unset and the platform's default holds.
  embedded->excludes(dde);
  command
      .add_option("--transcript", peer.transcript,
                  "Write the embedded winfaxsim's transcript (JSON Lines) to FILE instead of "
                  "showing it on standard output")
      ->type_name("FILE");
  command
      .add_option("--outbox", peer.outbox, "Folder for the jobs the embedded winfaxsim is handed")
      ->type_name("DIR");
}

}  // namespace faxbridge_cli
