// faxbridge review: a job's recipients queued, reviewed in the recipient list dialog, and the
// queue that remains printed as a job file.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class ReviewCommand {
 public:
  explicit ReviewCommand(CLI::App& app);  // adds the subcommand
  // The exit status; nullopt when review was not chosen.
  std::optional<int> Run();

 private:
  CLI::App* command_ = nullptr;
  std::string job_file_;
};

}  // namespace faxbridge_cli
