// faxbridge help [SUBCOMMAND...] and faxbridge version, as --help and --version show them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class HelpCommands {
 public:
  // Adds both to app, whose --version shows versionText.
  HelpCommands(CLI::App& app, std::string versionText);
  // The exit status; nullopt when neither was chosen.
  std::optional<int> Run();

 private:
  int ShowHelp();

  CLI::App* app_ = nullptr;
  CLI::App* help_ = nullptr;
  CLI::App* version_ = nullptr;
  std::string version_text_;
  std::vector<std::string> topic_;
};

}  // namespace faxbridge_cli
