// faxbridge receive: WinFax asked to receive a fax now, or with --hylafax a modem of a HylaFAX
// server answers.
#pragma once

#include <optional>

#include <CLI/CLI.hpp>

#include "AnswerCommand.h"
#include "Peer.h"

namespace faxbridge_cli {

class ReceiveCommand {
 public:
  explicit ReceiveCommand(CLI::App& app);  // adds the subcommand with both sets of options
  // The exit status; nullopt when receive was not chosen.
  std::optional<int> Run();

 private:
  CLI::App* command_ = nullptr;
  PeerOptions peer_;
  std::optional<AnswerCommand> answer_;
};

}  // namespace faxbridge_cli
