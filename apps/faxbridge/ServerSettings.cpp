/*
 * Finds the HylaFAX server and user that the command line left out. Each is taken from the
 * caller's value, then the environment, then the settings file, and the first that is not empty
 * wins. FindServerDefaults fills its arguments in place and tells whether there is a server;
 * FillServerDefaults makes a missing one a UsageError.
 */
#include "ServerSettings.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "UsageError.h"

namespace faxbridge_cli {
namespace {

// An unset variable and an empty one come out the same, so callers test for empty.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Strips carriage returns too: the file is read in binary, so a line ending in CR LF keeps its CR.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The settings of the file, key to value; none when there is no file.
std::map<std::string, std::string> ReadSettings(const std::filesystem::path& file) {
  std::map<std::string, std::string> settings;
  std::error_code error;
  // If the check itself fails, that also counts as no file.
  if (file.empty() || !std::filesystem::exists(file, error)) return settings;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError("cannot read the settings file " + file.string());
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    // Splits at the first equals sign, so a value may contain others.
    const auto equals = text.find('=');
    if (equals == std::string::npos)
      throw UsageError(where + "expected \"key = value\", not \"" + text + "\"");
    const std::string key = Trimmed(text.substr(0, equals));
    if (key != "hylafax" && key != "user")
      throw UsageError(where + "unknown setting \"" + key + "\" (hylafax, user)");
    // A key given twice keeps its last value.
    settings[key] = Trimmed(text.substr(equals + 1));
  }
  // getline stops alike at the end and at a read error; bad() tells them apart.
  if (in.bad()) throw UsageError("cannot read the settings file " + file.string());
  return settings;
}

}  // namespace

std::filesystem::path SettingsFile() {
#ifdef _WIN32
  const std::string appData = Variable("APPDATA");
  if (appData.empty()) return {};
  return std::filesystem::path(appData) / "faxbridge" / "config";
#else
  const std::string config = Variable("XDG_CONFIG_HOME");
  // A relative path is passed over in favour of HOME.
  if (!config.empty() && config[0] == '/')
    return std::filesystem::path(config) / "faxbridge/config";
  const std::string home = Variable("HOME");
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".config/faxbridge/config";
#endif
}

bool FindServerDefaults(std::string& server, std::string& user) {
  if (server.empty()) server = Variable("FAXSERVER");
  if (user.empty()) user = Variable("FAXUSER");
  // With both known the file is not opened, so an error in it does not matter. A missing user
  // alone is enough to have it read.
  if (!server.empty() && !user.empty()) return true;
  const auto settings = ReadSettings(SettingsFile());
  if (server.empty())
    if (const auto found = settings.find("hylafax"); found != settings.end())
      server = found->second;
  if (user.empty())
    if (const auto found = settings.find("user"); found != settings.end()) user = found->second;
  // The user may still be empty here.
  return !server.empty();
}

void FillServerDefaults(const std::string& option, std::string& server, std::string& user) {
  if (FindServerDefaults(server, user)) return;
  const std::filesystem::path file = SettingsFile();
  throw UsageError(option + ": no HylaFAX server named: give " + option +
                   " HOST[:PORT], set FAXSERVER, or write \"hylafax = HOST[:PORT]\" in " +
                   (file.empty() ? std::string("the settings file") : file.string()));
}

}  // namespace faxbridge_cli
