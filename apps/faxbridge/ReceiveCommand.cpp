/*
 * Offers one subcommand with two ways to receive. Run tries the answering command first and asks
 * WinFax only when that returns no status.
 */
#include "ReceiveCommand.h"

#include "Commands.h"
#include "PeerCommandOptions.h"

namespace faxbridge_cli {

ReceiveCommand::ReceiveCommand(CLI::App& app) {
  command_ = app.add_subcommand("receive", "Ask WinFax to receive a fax now");
  AddPeerOptions(*command_, peer_);
  answer_.emplace(*command_);
}

std::optional<int> ReceiveCommand::Run() {
  if (!*command_) return std::nullopt;
  if (auto status = answer_->Run()) return status;
  return RunReceive(peer_);
}

}  // namespace faxbridge_cli
