// faxbridge alter: a queued job's time to send, kill time, tries or priority changed on the
// server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <hylafax/Client.h>
#include <CLI/CLI.hpp>

#include "ServerConnection.h"

namespace faxbridge_cli {

struct AlterRequest {
  std::vector<std::string> ids;
  std::string timeToSend;  // "now" or "YYYY-MM-DD HH:MM", local time
  std::string killAfter;   // a span: 90m, 3h, 1d, 1d12h
  std::optional<int> tries, priority;
  bool json = false;
};

// The ID arguments and the options of what to change, on the alter subcommand.
void AddAlterOptions(CLI::App& alter, AlterRequest& request);

// The job parameters the request sets; UsageError naming the option for a value that is none,
// or when nothing is to change.
std::vector<hylafax::Parameter> AlterParameters(const AlterRequest& request);

// Alters each job in turn, going on past a job the server refuses (named on standard error);
// exit status 1 when any was refused.
int AlterJobs(hylafax::Client& client, const AlterRequest& request);

class AlterCommand {
 public:
  explicit AlterCommand(CLI::App& app);  // adds the subcommand
  // The exit status; nullopt when alter was not chosen.
  std::optional<int> Run();

 private:
  CLI::App* command_ = nullptr;
  ServerConnection connection_;
  AlterRequest request_;
};

}  // namespace faxbridge_cli
