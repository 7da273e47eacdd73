/*
 * Adds help and version as ordinary subcommands and answers them once the command line is parsed.
 * Help walks down the tree of subcommands from the application, one level for each word given, and
 * prints the help of the command it ends at.
 */
#include "HelpCommands.h"

#include <cstdio>
#include <iostream>

#include "CommandLineFaults.h"
#include "Commands.h"

namespace faxbridge_cli {

HelpCommands::HelpCommands(CLI::App& app, std::string versionText)
    : app_(&app), version_text_(std::move(versionText)) {
  help_ =
      app.add_subcommand("help", "Show the help of faxbridge or of a subcommand, as --help does");
  help_->add_option("SUBCOMMAND", topic_, "The subcommand, with its own (form edit)");
  version_ = app.add_subcommand("version", "Show the version, as --version does");
}

std::optional<int> HelpCommands::Run() {
  if (*version_) {
    std::cout << version_text_ << '\n' << std::flush;
    // The flush before this brings a failed write into the stream's state, so lost output gives
    // exit status 1.
    return std::cout ? kExitDone : kExitStepFailed;
  }
  if (*help_) return ShowHelp();
  return std::nullopt;
}

int HelpCommands::ShowHelp() {
  const CLI::App* topic = app_;
  std::string path = app_->get_name();
  // For "help form edit" topic goes from the application to form and then to edit; without words
  // it stays at the application.
  for (const std::string& name : topic_) {
    const CLI::App* sub = nullptr;
    for (const CLI::App* candidate : topic->get_subcommands({}))
      if (candidate->get_name() == name) sub = candidate;
    if (!sub) {
      std::fprintf(stderr, "faxbridge: %s\n", NoSuchSubcommand(*topic, name).c_str());
      return kExitUsage;
    }
    topic = sub;
    path += " " + topic->get_name();
  }
  // The formatter itself: help() of the command would show the help subcommand's.
  std::cout << topic->get_formatter()->make_help(topic, path, CLI::AppFormatMode::Normal)
            << std::flush;
  return std::cout ? kExitDone : kExitStepFailed;
}

}  // namespace faxbridge_cli
