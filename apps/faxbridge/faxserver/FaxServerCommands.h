// The subcommands that ask a HylaFAX server what became of its jobs and its faxes: status,
// cancel, alter and inbox (received), each in its own file. (receive --hylafax, a modem of the
// server answering, is AnswerCommand.h's, which receive adds.)
#pragma once

#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class FaxServerCommands {
 public:
  explicit FaxServerCommands(CLI::App& app);  // adds the subcommands
  ~FaxServerCommands();
  // The exit status of the one chosen; nullopt when none of them was.
  std::optional<int> Run();

 private:
  struct Commands;
  std::unique_ptr<Commands> commands_;
};

}  // namespace faxbridge_cli
