// faxbridge serve: a WinFax-compatible DDE server on Windows that keeps each job it is handed in
// the outbox and, given a HylaFAX server, delivers it there, exactly once.
#pragma once

#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class ServeCommand {
 public:
  explicit ServeCommand(CLI::App& app);  // adds the subcommand
  ~ServeCommand();
  // The exit status when serve was chosen: 0 ended by a stop request, 1 it could not serve,
  // 2 a usage error or a system without DDE; nullopt when it was not chosen.
  std::optional<int> Run();

  struct Options;

 private:
  std::unique_ptr<Options> options_;
};

}  // namespace faxbridge_cli
