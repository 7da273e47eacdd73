/*
 * Completes a missing server and user name by asking one source after another and filling only
 * strings that are still empty, which is what gives the earlier source precedence.
 * FindServerDefaults does the search and reports whether a server turned up; FillServerDefaults
 * turns a failed search into a usage error. PageSizeSetting reads the same file on its own.
 */
#include "ServerSettings.h"

#include <cstdlib>

#include "Settings.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

// getenv returns null for an unset variable, which must not reach std::string; unset and empty
// thus look alike to callers.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

const std::vector<std::string> kKnown = {"hylafax", "user", "page_size"};

}  // namespace

std::filesystem::path SettingsFile() { return SettingsFile("config"); }

bool FindServerDefaults(std::string& server, std::string& user) {
  if (server.empty()) server = Variable("FAXSERVER");
  if (user.empty()) user = Variable("FAXUSER");
  // With both names known the settings file is not opened, so a bad line in it cannot stop the
  // command.
  if (!server.empty() && !user.empty()) return true;
  const std::filesystem::path file = SettingsFile();
  if (file.empty()) return !server.empty();
  const auto settings = ReadSettings(file, kKnown).values;
  if (server.empty())
    if (const auto found = settings.find("hylafax"); found != settings.end())
      server = found->second;
  if (user.empty())
    if (const auto found = settings.find("user"); found != settings.end()) user = found->second;
  return !server.empty();
}

void FillServerDefaults(const std::string& option, std::string& server, std::string& user) {
  if (FindServerDefaults(server, user)) return;
  const std::filesystem::path file = SettingsFile();
  throw UsageError(option + ": no HylaFAX server named: give " + option +
                   " HOST[:PORT], set FAXSERVER, or write \"hylafax = HOST[:PORT]\" in " +
                   (file.empty() ? std::string("the settings file") : file.string()));
}

std::optional<PlacedSetting> PageSizeSetting() {
  const std::filesystem::path file = SettingsFile();
  if (file.empty()) return std::nullopt;
  const Settings settings = ReadSettings(file, kKnown);
  const auto found = settings.values.find("page_size");
  if (found == settings.values.end()) return std::nullopt;
  return PlacedSetting{found->second,
                       file.string() + ":" + std::to_string(settings.lines.at("page_size")) + ": "};
}

}  // namespace faxbridge_cli
