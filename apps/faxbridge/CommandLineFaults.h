// What the command line gets wrong that the parser would say less well: a subcommand or an
// option that is none (with the nearest subcommand, as git suggests one), a subcommand missing,
// a flag given an empty value.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

// The first fault of the command line, checked before it is parsed; nothing when it has none.
std::optional<std::string> CommandLineFault(const CLI::App& app, int argc, char** argv);

// "NAME is not a subcommand of faxbridge; did you mean ...?" (when one is near) with the
// subcommands there are; without a name, that one is required.
std::string NoSuchSubcommand(const CLI::App& command, const std::string& name);

}  // namespace faxbridge_cli
