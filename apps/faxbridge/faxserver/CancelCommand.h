// faxbridge cancel: jobs removed from a HylaFAX server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "ServerConnection.h"

namespace faxbridge_cli {

class CancelCommand {
 public:
  explicit CancelCommand(CLI::App& app);  // adds the subcommand
  // The exit status; nullopt when cancel was not chosen.
  std::optional<int> Run();

 private:
  CLI::App* command_ = nullptr;
  ServerConnection connection_;
  std::vector<std::string> ids_;
  bool json_ = false;
};

}  // namespace faxbridge_cli
