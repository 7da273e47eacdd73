// The subcommands that ask a HylaFAX server what became of its jobs and its faxes: status,
// cancel, alter, inbox (received), and receive --hylafax, each in its own file.
#pragma once

#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class FaxServerCommands {
 public:
  // Adds the subcommands; receive --hylafax to the receive subcommand, where app has one.
  explicit FaxServerCommands(CLI::App& app);
  ~FaxServerCommands();
  // The exit status of the one chosen; nullopt when none of them was.
  std::optional<int> Run();

 private:
  struct Commands;
  std::unique_ptr<Commands> commands_;
};

}  // namespace faxbridge_cli
