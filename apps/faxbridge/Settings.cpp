/*
 * Reads a settings file of names and values for a caller that says which names it knows, and works
 * out where such a file lies. ReadSettings checks line by line and throws UsageError at the first
 * line it cannot accept, so a caller gets the whole file's settings or none. The line numbers it
 * records serve the message about a name set twice.
 */
#include "Settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "UsageError.h"

namespace faxbridge_cli {

namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string KnownList(const std::vector<std::string>& known) {
  std::string list;
  for (const std::string& name : known) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

Settings ReadSettings(const std::filesystem::path& file, const std::vector<std::string>& known) {
  Settings settings;
  settings.file = file;
  std::error_code error;
  // Just a file known to be missing gives empty settings. If the check fails, for instance for
  // lack of permission, the open below decides.
  if (!std::filesystem::exists(file, error) && !error) return settings;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(file.string() + ": cannot be read");
  settings.found = true;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Notepad starts a UTF-8 file with a byte order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#' || text[0] == ';') continue;
    const auto equals = text.find('=');
    // The line is not shown: it may be a secret put in the wrong place.
    if (equals == std::string::npos) throw UsageError(where + "not \"name = value\"");
    const std::string name = Trimmed(text.substr(0, equals));
    std::string value = Trimmed(text.substr(equals + 1));
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw UsageError(where + "unknown setting \"" + name + "\" (known: " + KnownList(known) +
                       ")");
    if (settings.values.contains(name))
      throw UsageError(where + "\"" + name + "\" is set already, on line " +
                       std::to_string(settings.lines[name]));
    // Trimming came first, so spaces inside the quotes survive: " a " in quotes gives a with a
    // space on each side. The size test keeps a lone quote from counting as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    settings.values[name] = value;
    settings.lines[name] = number;
  }
  // The loop also ends on a read error, which must not pass for a shorter file.
  if (in.bad()) throw UsageError(file.string() + ": cannot be read to its end");
  return settings;
}

// An empty variable counts as unset, and a relative XDG_CONFIG_HOME is passed over.
std::filesystem::path SettingsFile(const std::string& name) {
#ifdef _WIN32
  if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata)
    return std::filesystem::path(appdata) / "faxbridge" / name;
  return {};
#else
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / "faxbridge" / name;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "faxbridge" / name;
  return {};
#endif
}

}  // namespace faxbridge_cli
