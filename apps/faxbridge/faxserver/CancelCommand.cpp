/*
 * Removes the named jobs over a single server connection, with EachJob supplying the loop, the
 * output and the exit status.
 */
#include "CancelCommand.h"

#include <hylafax/Client.h>

#include "EachJob.h"
#include "ServerSettings.h"

namespace faxbridge_cli {

CancelCommand::CancelCommand(CLI::App& app) {
  command_ = app.add_subcommand("cancel", "Remove jobs from a HylaFAX server");
  AddServerOptions(*command_, connection_);
  command_->add_option("ID", ids_, "The jobs' ids")->required();
  command_->add_flag("--json", json_, "One JSON object a job");
}

std::optional<int> CancelCommand::Run() {
  if (!*command_) return std::nullopt;
  FillServerDefaults("--hylafax", connection_.server, connection_.user);
  hylafax::Client client = Connect(connection_);
  // A refused id only changes the status, so the ids after it are still tried and Quit still
  // follows.
  const int status =
      EachJob(ids_, json_, "cancelled", [&](const std::string& id) { client.Cancel(id); });
  client.Quit();
  return status;
}

}  // namespace faxbridge_cli
