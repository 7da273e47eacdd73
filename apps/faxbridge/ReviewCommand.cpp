/*
 * Registers the review subcommand and its required job file, then hands the path to RunReview. Run
 * returns nothing when another subcommand was chosen, so the caller can go on.
 */
#include "ReviewCommand.h"

#include "Commands.h"

namespace faxbridge_cli {

ReviewCommand::ReviewCommand(CLI::App& app) {
  command_ = app.add_subcommand(
      "review",
      "Queue a job's recipients, review them in the recipient list dialog and print "
      "the queue that remains as a job file");
  command_->add_option("--job", job_file_, "The JSON job file")->type_name("FILE")->required();
}

std::optional<int> ReviewCommand::Run() {
  if (!*command_) return std::nullopt;
  return RunReview(job_file_);
}

}  // namespace faxbridge_cli
