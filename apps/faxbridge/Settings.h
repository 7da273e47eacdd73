// A settings file: one "name = value" a line; blank lines and lines starting with # or ; are
// passed over, a value may stand in double quotes (kept as it is inside them). Each name once.
// UTF-8, with or without a byte order mark.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace faxbridge_cli {

struct Settings {
  std::filesystem::path file;
  bool found = false;                         // false: no such file, no settings
  std::map<std::string, std::string> values;  // by name
  std::map<std::string, int> lines;           // the line each name was set on
};

// Reads `file`, where each name must be one of `known`. A missing file is no settings; a file
// that cannot be read, a line without "=", a name not known or set twice is a UsageError naming
// the file and the line.
Settings ReadSettings(const std::filesystem::path& file, const std::vector<std::string>& known);

// Where a subcommand's settings file `name` is: %APPDATA%\faxbridge\ on Windows,
// $XDG_CONFIG_HOME/faxbridge/ elsewhere ($HOME/.config when it is not set). Empty when neither
// variable is set.
std::filesystem::path SettingsFile(const std::string& name);

}  // namespace faxbridge_cli
