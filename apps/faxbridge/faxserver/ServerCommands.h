// The subcommands that ask a HylaFAX server what became of its jobs: status, cancel and
// received (listing, and fetching one received fax).
#pragma once

#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class ServerCommands {
 public:
  explicit ServerCommands(CLI::App& app);  // adds the subcommands
  ~ServerCommands();
  // The exit status of the one chosen; nullopt when none of them was.
  std::optional<int> Run();

  struct Options;

 private:
  std::unique_ptr<Options> options_;
};

}  // namespace faxbridge_cli
