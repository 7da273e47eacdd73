// The server's settings of a job sent with --hylafax: page size, kill time, tries, dials,
// priority and notification by mail, as options of send and as keys of a job file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <delivery/Translation.h>
#include <CLI/CLI.hpp>

namespace faxbridge_cli {

// The settings as given, by option ("--page-size" → "a4"); unset ones are missing.
using ServerJobValues = std::map<std::string, std::string>;

// Adds the settings' options to send; each needs `server` (--hylafax).
void AddServerJobOptions(CLI::App& send, const CLI::Option* server, ServerJobValues& values);
// Drops the values of options that were not given (CLI11 binds every option).
ServerJobValues GivenServerJobValues(const CLI::App& send, const ServerJobValues& values);

// The job file's key of a setting's option ("--kill-after" → "kill_after"); nullptr when the
// option is not one of them. The option of a job file's key, the other way round.
const char* ServerJobKeyOfOption(const std::string& option);
const char* ServerJobOptionOfKey(const std::string& key);
// The job file's keys of the settings, in the order of the options.
std::vector<const char*> ServerJobKeys();

// A job file's settings: the values by option, and where each stands ("job.json:2:3: page_size").
struct JobFileServerSettings {
  ServerJobValues values;
  std::map<std::string, std::string> places;
  bool replaceUnprintable = false;  // replace_unprintable: true
};

// The settings of the values; a UsageError that starts with the value's place (the option, or
// `place` and the key for a job file's: "job.json: settings.") when one is not valid. A page size
// not given comes from the locale: Letter in North America, A4 elsewhere.
delivery::ServerJobSettings ServerJobSettingsOf(const ServerJobValues& values,
                                                const std::string& place = "");

// The page size of a locale name ("en_US.UTF-8" → Letter); A4 outside North America.
delivery::PageSize PageSizeOfLocale(const std::string& locale);
// The locale that decides the paper: LC_ALL, else LC_PAPER, else LANG; empty when none is set.
std::string PaperLocale();
// The user's paper: on Windows the user locale's, elsewhere that of PaperLocale().
delivery::PageSize UserPageSize();

}  // namespace faxbridge_cli
