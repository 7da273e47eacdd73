// faxbridge status: the jobs of a HylaFAX server, waiting and done (or one job's parameters), or
// the outbox of faxbridge serve.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "ServerConnection.h"

namespace faxbridge_cli {

class StatusCommand {
 public:
  explicit StatusCommand(CLI::App& app);  // adds the subcommand
  // The exit status; nullopt when status was not chosen.
  std::optional<int> Run();

 private:
  int ShowJobs();

  CLI::App* command_ = nullptr;
  ServerConnection connection_;
  std::string job_;
  std::string outbox_;  // status of a store-and-forward server's outbox instead of a server
  bool json_ = false;
  bool no_header_ = false;
};

}  // namespace faxbridge_cli
