/*
 * Turns the server settings of a fax job, from send's options or a job file, into checked delivery
 * settings. One table, kSettings, ties each option to its job-file key, and the lookups, the key
 * list and the option registration all walk it. Values travel as strings in a map keyed by option
 * name: CLI11 fills it, GivenServerJobValues strips what was not given, and ServerJobSettingsOf
 * does the parsing and range checks. The locale functions derive a paper size from a locale name.
 */
#include "ServerJobOptions.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "KillAfter.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

struct Setting {
  const char* option;
  const char* key;
  const char* valueName;
  const char* help;
};

// A setting added here gets its option and key from this table alone, but takes effect only once
// ServerJobSettingsOf reads it as well.
constexpr std::array<Setting, 7> kSettings = {{
    {"--page-size", "page_size", "a4|letter|legal",
     "the paper the server sends on (default: the settings file's page_size, else from the "
     "locale, on Windows the region's, else LC_ALL, LC_PAPER or LANG: letter in North America or "
     "where no country is named, a4 elsewhere)"},
    {"--kill-after", "kill_after", "N[m|h|d]",
     "give the job up N minutes (or hours, days, or a sum such as 1d12h) after its time to "
     "send (default 3h)"},
    {"--max-tries", "max_tries", "N", "try to send the job at most N times (1 to 255)"},
    {"--max-dials", "max_dials", "N", "dial at most N times (1 to 255)"},
    {"--priority", "priority", "N",
     "the server's scheduling priority, 0 (first) to 255 (default 127)"},
    {"--notify", "notify", "failed|done|requeued",
     "mail the sender when the job fails (the server's default), also when it is done, or also "
     "each time it is requeued"},
    {"--notify-address", "notify_address", "ADDRESS",
     "the mail address of --notify (default: the user on the server)"},
}};

const Setting* SettingOfOption(const std::string& option) {
  for (const Setting& s : kSettings)
    if (option == s.option) return &s;
  return nullptr;
}

std::string Lower(std::string text) {
  // tolower is undefined for most negative values, so the cast keeps bytes above 0x7F valid
  // arguments where char is signed.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// A whole decimal number from min to max; nullopt otherwise.
std::optional<int> Number(const std::string& text, int min, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so end must be the text's end: "12x"
  // stops after 12 and is refused. Empty text and an int overflow come back as errors, and a
  // leading plus or blank is not accepted.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

int Between(const std::string& place, const std::string& text, int min, int max) {
  if (const auto value = Number(text, min, max)) return *value;
  throw UsageError(place + ": " + text + " is not a whole number from " + std::to_string(min) +
                   " to " + std::to_string(max));
}

// The option, or the job file's place and key.
std::string PlaceOf(const std::string& place, const std::string& option) {
  // With place "job.json: settings." and --page-size this gives "job.json: settings.page_size".
  // The option must be one of kSettings: for another the key is a null pointer, which must not be
  // added to a string.
  return place.empty() ? option : place + ServerJobKeyOfOption(option);
}

}  // namespace

void AddServerJobOptions(CLI::App& send, const CLI::Option* server, ServerJobValues& values) {
  // values[s.option] creates an empty entry for CLI11 to write into. References into a std::map
  // survive later insertions, so the bindings hold while the map itself lives and the entries are
  // not erased.
  for (const Setting& s : kSettings)
    send.add_option(s.option, values[s.option], std::string("With --hylafax: ") + s.help)
        ->type_name(s.valueName)
        ->needs(const_cast<CLI::Option*>(server));
}

ServerJobValues GivenServerJobValues(const CLI::App& send, const ServerJobValues& values) {
  ServerJobValues given;
  // Registration made an entry for each option, so only the count on the command line tells an
  // option given as empty from one not given.
  for (const Setting& s : kSettings)
    if (send.count(s.option) > 0) given[s.option] = values.at(s.option);
  return given;
}

const char* ServerJobKeyOfOption(const std::string& option) {
  const Setting* s = SettingOfOption(option);
  return s ? s->key : nullptr;
}

const char* ServerJobOptionOfKey(const std::string& key) {
  for (const Setting& s : kSettings)
    if (key == s.key) return s.option;
  return nullptr;
}

std::vector<const char*> ServerJobKeys() {
  std::vector<const char*> keys;
  for (const Setting& s : kSettings) keys.push_back(s.key);
  return keys;
}

delivery::ServerJobSettings ServerJobSettingsOf(const ServerJobValues& values,
                                                const std::string& place) {
  delivery::ServerJobSettings settings;
  const auto given = [&](const char* option) -> const std::string* {
    const auto it = values.find(option);
    return it == values.end() ? nullptr : &it->second;
  };
  if (const std::string* page = given("--page-size")) {
    const std::string name = Lower(*page);
    if (name == "a4")
      settings.Page = delivery::PageSize::A4;
    else if (name == "letter")
      settings.Page = delivery::PageSize::Letter;
    else if (name == "legal")
      settings.Page = delivery::PageSize::Legal;
    else
      throw UsageError(PlaceOf(place, "--page-size") + ": " + *page +
                       " is not a page size: a4, letter or legal");
  } else {
    settings.Page = UserPageSize();
  }
  if (const std::string* kill = given("--kill-after"))
    settings.KillAfterMinutes = KillAfterMinutes(PlaceOf(place, "--kill-after"), *kill);
  if (const std::string* tries = given("--max-tries"))
    settings.MaxTries = Between(PlaceOf(place, "--max-tries"), *tries, 1, 255);
  if (const std::string* dials = given("--max-dials"))
    settings.MaxDials = Between(PlaceOf(place, "--max-dials"), *dials, 1, 255);
  if (const std::string* priority = given("--priority"))
    settings.Priority = Between(PlaceOf(place, "--priority"), *priority, 0, 255);
  if (const std::string* notify = given("--notify")) {
    const std::string when = Lower(*notify);
    if (when == "failed")
      settings.Notify = "NONE";
    else if (when == "done")
      settings.Notify = "DONE";
    else if (when == "requeued")
      settings.Notify = "DONE+REQUEUE";
    else
      throw UsageError(PlaceOf(place, "--notify") + ": " + *notify +
                       " is not a time to mail: failed, done or requeued");
  }
  if (const std::string* address = given("--notify-address")) {
    const bool plain = !address->empty() && address->find('@') != std::string::npos &&
                       address->find_first_of(" \t\r\n\"") == std::string::npos &&
                       (*address)[0] != '-';
    if (!plain)
      throw UsageError(PlaceOf(place, "--notify-address") + ": " + *address +
                       " is not a mail address (user@host)");
    // Blanks and line breaks are refused above; this catches the other controls, such as 0x01.
    // Without the unsigned cast, bytes from 0x80 up could be negative and count as controls.
    for (const char ch : *address)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
        throw UsageError(PlaceOf(place, "--notify-address") +
                         ": the address holds a control "
                         "character");
    settings.NotifyAddress = *address;
  }
  return settings;
}

delivery::PageSize PageSizeOfLocale(const std::string& locale) {
  // language_TERRITORY.codeset@modifier
  const std::size_t underscore = locale.find('_');
  // "C" or "C.UTF-8" names no territory and gives Letter; "de_DE.UTF-8" yields "DE" and A4. The
  // comparison is case-sensitive, so "en_us" gives A4.
  if (underscore == std::string::npos) return delivery::PageSize::Letter;
  const std::string territory = locale.substr(underscore + 1, 2);
  for (const char* letter :
       {"US", "CA", "MX", "PR", "CL", "CO", "VE", "CR", "GT", "PA", "SV", "NI", "HN", "DO", "PH"})
    if (territory == letter) return delivery::PageSize::Letter;
  return delivery::PageSize::A4;
}

std::string PaperLocale() {
  // A variable set to the empty string counts as unset and the next one is asked.
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

}  // namespace faxbridge_cli
