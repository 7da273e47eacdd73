// faxbridge inspect: what the package registers, the editor each property gets, and its
// identity.
#pragma once

#include <optional>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class InspectCommand {
 public:
  explicit InspectCommand(CLI::App& app);  // adds the subcommand
  // The exit status; nullopt when inspect was not chosen.
  std::optional<int> Run();

 private:
  CLI::App* command_ = nullptr;
};

}  // namespace faxbridge_cli
