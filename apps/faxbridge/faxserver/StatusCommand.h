// faxbridge status: the jobs of a HylaFAX server, waiting and done (or what became of one job,
// its parameters and its transmission report), or the outbox of faxbridge serve.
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
  int ShowJob(hylafax::Client& client);

  CLI::App* command_ = nullptr;
  ServerConnection connection_;
  std::string job_;
  std::string report_;  // --job's transmission report, a PDF file
  bool force_ = false;  // --report replaces the file it names
  std::string outbox_;  // status of a store-and-forward server's outbox instead of a server
  bool json_ = false;
  bool no_header_ = false;
};

}  // namespace faxbridge_cli
