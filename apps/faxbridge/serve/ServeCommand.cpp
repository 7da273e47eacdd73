/*
 * Offers the serve subcommand, merges its options with the settings file, and decides between a
 * one-off task and serving. The constructor binds options to fields that parsing fills, so Run
 * belongs after the parse. Run first deals with the tasks that end without serving; that same step
 * merges the settings file into the fields and checks the result. Only then is the setup built and
 * handed to Serve, because building it relies on the merged values. Wrong combinations leave as
 * UsageError.
 */
#include "ServeCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Autostart.h"
#include "Commands.h"
#include "HylafaxSend.h"
#include "ServeSetup.h"
#include "ServerSettings.h"
#include "Settings.h"
#include "StoredPassword.h"
#include "UsageError.h"

namespace faxbridge_cli {

// Where parsing and the settings file put their values. The parser and the settable list hold
// pointers into this object, so it must stay at one address; ServeCommand keeps it on the heap for
// that.
struct ServeCommand::Options {
  CLI::App* command = nullptr;
  std::string outbox;
  HylafaxOptions hylafax;
  std::string log;
  std::string answerModem;
  std::string adminPasswordFile;
  bool installAutostart = false;
  bool removeAutostart = false;
  bool showSettings = false;
  bool setPassword = false;
  bool console = false;
  bool eventLog = false;
  // Kept as text, apart from the eventLog flag, so that a value other than yes or no can be
  // reported with its line number.
  std::string eventLogSetting;  // the settings file's "yes" or "no"
  // What serve.ini may set: its name there, the value, the option that wins over it.
  struct Settable {
    std::string name;
    std::string* value;
    CLI::Option* option;
  };
  std::vector<Settable> settable;
};

// Registers the options without acting on them. The app has to outlive this object, since the
// subcommand and option pointers kept here belong to it.
ServeCommand::ServeCommand(CLI::App& app) : options_(std::make_unique<Options>()) {
  Options& o = *options_;
  o.command = app.add_subcommand(
      "serve",
      "Answer programs written for WinFax over DDE as WinFax does (Windows): keep each job in the "
      "outbox and deliver it to a HylaFAX server");
  CLI::App& serve = *o.command;
  serve
      .add_option("--outbox", o.outbox,
                  "The folder the jobs are kept in, one file each (required, unless the "
                  "settings file sets it)")
      ->type_name("DIR");
  AddHylafaxOptions(serve, o.hylafax,
                    "Deliver each job to the HylaFAX server on HOST (port 4559 unless given); "
                    "without it the jobs stay in the outbox");
  serve.add_option("--log", o.log, "Append every event to FILE too")->type_name("FILE");
  serve
      .add_option("--answer-modem", o.answerModem,
                  "Have this modem of the server answer a call on ReceiveFaxNow")
      ->type_name("NAME");
  serve
      .add_option("--admin-password-file", o.adminPasswordFile,
                  "Read the server's administrator password (for ReceiveFaxNow) "
                  "from the first line of FILE")
      ->type_name("FILE");
  // What needs what is checked once the settings file has had its say (CheckNeeds).
  for (const char* name : {"--user", "--password-file"})
    serve.get_option(name)->remove_needs(serve.get_option("--hylafax"));
  // The pointer is kept so that --remove-autostart can exclude this flag below: giving both is a
  // parse error.
  auto* install = serve.add_flag("--install-autostart", o.installAutostart,
                                 "Do not serve now: have Windows start serve with these options at "
                                 "each logon of this user (the user's Run key)");
  serve
      .add_flag("--remove-autostart", o.removeAutostart,
                "Do not serve now: no longer start serve at logon")
      ->excludes(install);
  serve.add_flag("--set-password", o.setPassword,
                 "Do not serve now: ask for the HylaFAX password (without echo; from a pipe, its "
                 "first line) and store it protected for this user (Windows), for serve to use "
                 "when neither --password-file nor the environment gives one");
  serve.add_flag("--console", o.console,
                 "Serve as a console program, as scripts run it: no window, no icon in the "
                 "notification area");
  auto* eventLog = serve.add_flag(
      "--event-log", o.eventLog,
      "Report each failure (a job failed or refused, serving impossible) in the Windows event "
      "log too, as source \"faxbridge\"");
  serve.add_flag("--settings", o.showSettings,
                 "Do not serve now: print where the settings file is and what it sets");
  // Each name serves twice: as the key in the settings file and, with two dashes in front, as the
  // option that wins over it. get_option throws for a name not added yet, so this loop has to
  // follow the calls that add the options.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string*>>{
           {"outbox", &o.outbox},
           {"hylafax", &o.hylafax.server},
           {"user", &o.hylafax.user},
           {"password-file", &o.hylafax.passwordFile},
           {"log", &o.log},
           {"answer-modem", &o.answerModem},
           {"admin-password-file", &o.adminPasswordFile}})
    o.settable.push_back({name, value, serve.get_option("--" + name)});
  // Added apart from the loop because its target is the text field, not the bool that the flag
  // fills; Prepared joins the two.
  o.settable.push_back({"event-log", &o.eventLogSetting, eventLog});
  serve.footer(
      "Without --console it shows an icon in the notification area, whose menu opens a window "
      "with the outbox's jobs, the received faxes and the fax server's state, and a failed "
      "delivery raises a notification; started again on the same outbox, it brings the running "
      "one's window forward.\n"
      "It runs until Ctrl+C, the console is closed, Exit is chosen on its icon or the user logs "
      "off; jobs not delivered by "
      "then stay pending in the outbox and are delivered when it serves the outbox again.\n"
      "A line that cannot be written to the --log file is reported on standard error; serving "
      "goes on.\n"
      "Settings: the settings file (--settings shows where) may set outbox, hylafax, user, "
      "password-file, log, answer-modem, admin-password-file and event-log (yes or no), one \"name "
      "= value\" a line, "
      "# starts a comment; an option given on the command line wins over its setting.\n"
      "Password: --password-file, else the environment variable FAXBRIDGE_HYLAFAX_PASSWORD, "
      "else the password stored with --set-password (Windows).\n"
      "Exit status: 0 stopped, 1 it could not serve (the outbox is served already, the DDE "
      "service could not be registered) or lines are missing from the --log file, 2 a usage "
      "error or a system without DDE.");
}

// Defined here, where Options is complete; the unique_ptr could not delete it from the header
// alone.
ServeCommand::~ServeCommand() = default;

namespace {

#ifdef _WIN32
// Whether a protected password is stored; never what it is.
void ShowStoredPassword() {
  const std::filesystem::path file = StoredPasswordFile();
  std::error_code error;
  if (!file.empty() && std::filesystem::exists(file, error))
    std::printf("faxbridge serve: a protected password is stored in %s\n", file.string().c_str());
  else
    std::printf("faxbridge serve: no protected password stored\n");
}
#endif

// The settings file's values for the options not given; with --settings, what it holds.
std::optional<int> ApplySettings(ServeCommand::Options& o) {
  std::vector<std::string> names;
  for (const auto& settable : o.settable) names.push_back(settable.name);
  const std::filesystem::path file = SettingsFile("serve.ini");
  // Without a path to look at, the settings are empty and the command line alone decides.
  const Settings settings = file.empty() ? Settings{} : ReadSettings(file, names);
  for (const auto& settable : o.settable) {
    const auto it = settings.values.find(settable.name);
    // count() is zero for an option not given on the command line. With "--log a.txt" given and
    // "log = b.txt" in the file, the log stays a.txt; without the option it becomes b.txt.
    if (it != settings.values.end() && settable.option->count() == 0) *settable.value = it->second;
  }
  // Only the loop above fills this text, so a value here came from the file, and lines.at() can
  // look up where. With --event-log given the text stays empty and is not checked.
  if (!o.eventLogSetting.empty() && o.eventLogSetting != "yes" && o.eventLogSetting != "no")
    throw UsageError(file.string() + ":" + std::to_string(settings.lines.at("event-log")) +
                     ": event-log is yes or no, not \"" + o.eventLogSetting + "\"");
  // Ahead of the outbox and combination checks, so --settings also works while the configuration
  // is still incomplete.
  if (!o.showSettings) return std::nullopt;
  if (file.empty()) {
    std::printf(
        "faxbridge serve: no settings file (neither APPDATA nor XDG_CONFIG_HOME nor HOME "
        "is set)\n");
  } else if (!settings.found) {
    std::printf(
        "faxbridge serve: no settings file %s; every setting comes from the command "
        "line\n",
        file.string().c_str());
  } else {
    std::printf("faxbridge serve: settings from %s\n", file.string().c_str());
    for (const auto& settable : o.settable) {
      const auto it = settings.values.find(settable.name);
      // What the file sets is printed even when an option overrides it; the line then says which
      // option wins.
      if (it == settings.values.end()) continue;
      std::printf("%s = %s  (line %d%s)\n", settable.name.c_str(), it->second.c_str(),
                  settings.lines.at(settable.name),
                  settable.option->count() ? ("; --" + settable.name + " given wins").c_str() : "");
    }
  }
#ifdef _WIN32
  ShowStoredPassword();  // only Windows protects one
#endif
  return kExitDone;
}

// The options that go together, given or set.
void CheckNeeds(const ServeCommand::Options& o) {
  // An empty value counts as not given. The values are the merged ones, so a user from the
  // settings file is satisfied by --hylafax on the command line, and the other way round.
  const auto given = [](const std::string& value) { return !value.empty(); };
  if (!given(o.hylafax.server))
    for (const auto& [name, value] : {std::pair{"--user", &o.hylafax.user},
                                      std::pair{"--password-file", &o.hylafax.passwordFile}})
      if (given(*value)) throw UsageError(std::string(name) + " needs --hylafax");
  // Unequal means that one of the two stands alone, and the message names the one that is there.
  if (given(o.answerModem) != given(o.adminPasswordFile))
    throw UsageError(given(o.answerModem) ? "--answer-modem needs --admin-password-file"
                                          : "--admin-password-file needs --answer-modem");
}

// --remove-autostart, the settings file, --settings, the outbox every other serve needs and
// --install-autostart: the exit status when serve is not to serve.
std::optional<int> RunWithoutServing(ServeCommand::Options& o) {
  // This and --remove-autostart come before the settings file is read, so a mistake in that file
  // does not block them. When both are given, only the password is stored.
  if (o.setPassword) {
    const std::string password = ReadPasswordWithoutEcho("HylaFAX password: ");
    // Thrown before anything is written, so an empty entry leaves an earlier stored password in
    // place.
    if (password.empty()) throw UsageError("--set-password: no password given; nothing stored");
    StorePassword(password);
    std::printf("faxbridge serve: the password is stored, protected for this user, in %s\n",
                StoredPasswordFile().string().c_str());
    return kExitDone;
  }
  if (o.removeAutostart) {
    std::printf(RemoveAutostart() ? "faxbridge serve: no longer started at logon\n"
                                  : "faxbridge serve: was not started at logon; nothing removed\n");
    return kExitDone;
  }
  // From here on the options hold the merged values, which the checks below need.
  if (const auto status = ApplySettings(o)) return status;
  if (o.outbox.empty())
    throw UsageError("serve: --outbox is required (or an outbox setting in the settings file)");
  CheckNeeds(o);
  // Installing comes after the checks, so options that fail them are not registered to run at each
  // logon.
  if (!o.installAutostart) return std::nullopt;
  if (!o.hylafax.server.empty()) HylafaxAddress(o.hylafax);  // a usage error now, not at logon
  InstallAutostart({L"--outbox", L"--log", L"--admin-password-file", L"--password-file"});
  std::printf(
      "faxbridge serve: started at each logon with these options (the entry \"faxbridge serve\" "
      "of the user's Run key); --remove-autostart removes it\n");
  return kExitDone;
}

// What serve serves with: the server's defaults, address and login, the password given, set
// or stored, the administrator's password for the answer modem.
ServeSetup Prepared(const ServeCommand::Options& o) {
  ServeSetup setup;
  setup.outbox = o.outbox;
  setup.logFile = o.log;
  setup.console = o.console;
  setup.eventLog = o.eventLog || o.eventLogSetting == "yes";
  // A copy, since the options are const here and the server and user may be filled in below.
  HylafaxOptions hylafax = o.hylafax;
  // Only a server named on the command line takes this step; one that came from the settings file
  // skips it.
  if (o.command->get_option("--hylafax")->count() > 0)
    FillServerDefaults("--hylafax", hylafax.server, hylafax.user);
  setup.forwarding = !hylafax.server.empty();
  if (setup.forwarding) {
    setup.address = HylafaxAddress(hylafax);
    setup.login = HylafaxLogin(hylafax);
    // The stored password is the last resort. It is looked up only when the login has none yet, so
    // a stored one that cannot be used does not stop a serve that was given another. With none
    // stored either, the login stays without a password.
    if (!setup.login.Password) setup.login.Password = StoredPassword();
  }
  if (!o.answerModem.empty()) {
    if (!setup.forwarding)
      throw UsageError("--answer-modem: ReceiveFaxNow asks the HylaFAX server; give --hylafax");
    // Set only together with the administrator's password. Left empty, it makes the server refuse
    // ReceiveFaxNow.
    setup.answerModem = o.answerModem;
    setup.adminPassword = ReadSecretFile("--admin-password-file", o.adminPasswordFile);
  }
  return setup;
}

}  // namespace

std::optional<int> ServeCommand::Run() {
  // The subcommand converts to true once the parser has met it, so nothing runs when serve was not
  // chosen.
  if (!*options_->command) return std::nullopt;
  if (const auto status = RunWithoutServing(*options_)) return status;
  // RunWithoutServing changed the options in place, so Prepared sees the settings file's values
  // too.
  return Serve(Prepared(*options_));
}

}  // namespace faxbridge_cli
