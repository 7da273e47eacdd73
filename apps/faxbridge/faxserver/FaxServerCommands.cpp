#include "FaxServerCommands.h"

#include "AlterCommand.h"
#include "CancelCommand.h"
#include "InboxCommand.h"
#include "StatusCommand.h"

namespace faxbridge_cli {

struct FaxServerCommands::Commands {
  explicit Commands(CLI::App& app) : status(app), cancel(app), alter(app), inbox(app) {}

  StatusCommand status;
  CancelCommand cancel;
  AlterCommand alter;
  InboxCommand inbox;
};

FaxServerCommands::FaxServerCommands(CLI::App& app) : commands_(std::make_unique<Commands>(app)) {}

FaxServerCommands::~FaxServerCommands() = default;

std::optional<int> FaxServerCommands::Run() {
  Commands& c = *commands_;
  if (auto status = c.status.Run()) return status;
  if (auto status = c.cancel.Run()) return status;
  if (auto status = c.alter.Run()) return status;
  if (auto status = c.inbox.Run()) return status;
  return std::nullopt;
}

}  // namespace faxbridge_cli
