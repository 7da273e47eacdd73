/*
 * Gathers the server subcommands behind one object: construction registers them on the app, and
 * after parsing Run offers each its turn until one returns a status. The receive subcommand has to
 * be on the app before construction, or its --hylafax variant is left out.
 */
#include "FaxServerCommands.h"

#include "AlterCommand.h"
#include "AnswerCommand.h"
#include "CancelCommand.h"
#include "InboxCommand.h"
#include "StatusCommand.h"

namespace faxbridge_cli {

namespace {

// receive, where app has it.
CLI::App* ReceiveCommand(CLI::App& app) {
  try {
    return app.get_subcommand("receive");
  } catch (const CLI::OptionNotFound&) {
    // CLI11 throws for an unknown subcommand name; here that is a normal case.
    return nullptr;
  }
}

}  // namespace

struct FaxServerCommands::Commands {
  explicit Commands(CLI::App& app) : status(app), cancel(app), alter(app), inbox(app) {
    if (CLI::App* receive = ReceiveCommand(app)) answer.emplace(*receive);
  }

  StatusCommand status;
  CancelCommand cancel;
  AlterCommand alter;
  InboxCommand inbox;
  // Built in place by emplace, because the parser's options refer to this object's members.
  std::optional<AnswerCommand> answer;
};

FaxServerCommands::FaxServerCommands(CLI::App& app) : commands_(std::make_unique<Commands>(app)) {}

// Defined here, where Commands is complete, as unique_ptr needs that to delete it.
FaxServerCommands::~FaxServerCommands() = default;

std::optional<int> FaxServerCommands::Run() {
  Commands& c = *commands_;
  if (auto status = c.status.Run()) return status;
  if (auto status = c.cancel.Run()) return status;
  if (auto status = c.alter.Run()) return status;
  if (auto status = c.inbox.Run()) return status;
  if (c.answer)
    if (auto status = c.answer->Run()) return status;
  return std::nullopt;
}

}  // namespace faxbridge_cli
