// The HylaFAX server named once: where the command line names no server or user, the
// environment (FAXSERVER, FAXUSER, as HylaFAX's own clients read them), then the settings file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace faxbridge_cli {

// The settings file: $XDG_CONFIG_HOME/faxbridge/config (else ~/.config/faxbridge/config), on
// Windows %APPDATA%\faxbridge\config; empty when neither folder is known. Read as Settings.h
// reads serve.ini: "hylafax = HOST[:PORT]", "user = NAME" and "page_size = a4|letter|legal";
// "#" starts a comment line.
std::filesystem::path SettingsFile();

// Fills server and user where they are empty: FAXSERVER and FAXUSER, then the settings file's
// hylafax and user (option over environment over file). A user left empty is the login name.
// False when no server is named anywhere; a UsageError naming the file and line of a settings
// line it cannot read.
bool FindServerDefaults(std::string& server, std::string& user);
// The same; a UsageError naming `option` and where it looked when no server is named anywhere.
void FillServerDefaults(const std::string& option, std::string& server, std::string& user);

// The settings file's page_size and where it stands ("FILE:3: "); nothing when it sets none.
struct PlacedSetting {
  std::string value;
  std::string place;
};
std::optional<PlacedSetting> PageSizeSetting();

}  // namespace faxbridge_cli
