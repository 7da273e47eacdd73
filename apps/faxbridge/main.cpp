// faxbridge: send a fax job, ask for a fax to be received, review a queue, inspect the package
// and look at or edit the component stored in a form file.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "CheckedOutput.h"
#include "Commands.h"
#include "FaxServerCommands.h"
#include "HylafaxSend.h"
#include "JobFile.h"
#include "ServeCommand.h"
#include "ServerJobOptions.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace {

using namespace faxbridge_cli;

// --embedded / --dde, --transcript and --outbox, for the subcommands that talk to WinFax.
void AddPeerOptions(CLI::App& command, PeerOptions& peer) {
  // The callbacks hold a reference to peer, so it must outlive the parse. When neither flag is
  // given, peer.embedded keeps the value it started with.
  auto* embedded = command.add_flag_callback(
      "--embedded", [&peer] { peer.embedded = true; },
      std::string("Use the in-process winfaxsim") + (EmbeddedByDefault() ? " (the default)" : ""));
  auto* dde = command.add_flag_callback(
      "--dde", [&peer] { peer.embedded = false; },
      std::string("Use the platform's DDE, to WinFax") +
          (EmbeddedByDefault() ? " (here: no real DDE, so no WinFax answers)" : " (the default)"));
  embedded->excludes(dde);
  command
      .add_option("--transcript", peer.transcript,
                  "Write the embedded winfaxsim's transcript (JSON Lines) to FILE instead of "
                  "showing it on standard output")
      ->type_name("FILE");
  command
      .add_option("--outbox", peer.outbox, "Folder for the jobs the embedded winfaxsim is handed")
      ->type_name("DIR");
}

// "A", "B" and "C": the items joined as a sentence lists them.
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  // The last item is preceded by "and", the ones between by a comma: three items give "A, B and
  // C", two give "A and B", one stands alone and none gives an empty text.
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// The keys of fields, those of one type together: "\"a\", \"b\" (strings)".
std::vector<std::string> KeysByType(const std::vector<const JobField*>& fields) {
  std::vector<std::string> groups;
  // Only neighbours are grouped: strings, a boolean, then strings again make three groups, so the
  // order of the fields decides how the help reads.
  for (std::size_t i = 0; i < fields.size();) {
    std::size_t end = i;
    std::string keys;
    // The first pass compares a field with itself, so a group holds at least one key and the outer
    // loop always moves on.
    for (; end < fields.size() && fields[end]->type == fields[i]->type; ++end)
      keys += std::string(end > i ? ", " : "") + "\"" + fields[end]->key + "\"";
    const bool several = end - i > 1;
    switch (fields[i]->type) {
      case FieldType::Text:
        keys += several ? " (strings)" : " (a string)";
        break;
      case FieldType::Lines:
        keys += " (an array of strings)";
        break;
      case FieldType::Boolean:
        keys += " (true or false)";
        break;
      case FieldType::Mode:
        keys += " (\"Fax\" or \"BFT\")";
        break;
    }
    groups.push_back(keys);
    i = end;
  }
  return groups;
}

// What --help says of a job file.
std::string JobFileHelp() {
  std::vector<const JobField*> settings, recipient;
  for (const JobField& field : JobFields())
    (field.record < 0 ? settings : recipient).push_back(&field);
  std::sort(recipient.begin(), recipient.end(),
            [](const JobField* a, const JobField* b) { return a->record < b->record; });
  std::vector<std::string> items = KeysByType(settings);
  items.push_back("\"recipients\", an array of objects with " + Listed(KeysByType(recipient)));
  items.push_back(std::string("\"") + kReplaceUnprintableKey +
                  "\" (true or false: as --replace-unprintable)");
  std::string server;
  for (const char* key : ServerJobKeys()) server += std::string(server.empty() ? "" : ", ") + key;
  items.push_back("the HylaFAX server's settings " + server +
                  " (with --hylafax only, as the options of the same name; an option given "
                  "overrides the key)");
  return "A job file is one JSON object (UTF-8): " + Listed(items) +
         ". A missing key is empty, false or Fax. Texts may hold only characters of code page "
         "1252. A job file holds at most " +
         std::to_string(kMaxJobFileBytes >> 20) +
         " MiB.\n"
         "Exit status: 0 sent, 1 a step failed (its box was shown), 2 a usage or job-file error "
         "(nothing was sent).";
}

// How far typed is from a name, as git weighs a typo: two letters swapped cost nothing, a
// letter changed 2, a letter left out 1, a letter too many 3; a name typed only in part is 0.
std::size_t TypoDistance(const std::string& typed, const std::string& name) {
  if (!typed.empty() && name.starts_with(typed)) return 0;
  constexpr std::size_t kSwap = 0, kChange = 2, kLeftOut = 1, kTooMany = 3;
  // rows[i][j]: typed's first i letters made into name's first j.
  std::vector<std::vector<std::size_t>> rows(typed.size() + 1,
                                             std::vector<std::size_t>(name.size() + 1));
  for (std::size_t j = 0; j <= name.size(); ++j) rows[0][j] = j * kLeftOut;
  for (std::size_t i = 1; i <= typed.size(); ++i) {
    rows[i][0] = i * kTooMany;
    for (std::size_t j = 1; j <= name.size(); ++j) {
      std::size_t best = rows[i - 1][j - 1] + (typed[i - 1] == name[j - 1] ? 0 : kChange);
      best = std::min({best, rows[i][j - 1] + kLeftOut, rows[i - 1][j] + kTooMany});
      if (i > 1 && j > 1 && typed[i - 1] == name[j - 2] && typed[i - 2] == name[j - 1])
        best = std::min(best, rows[i - 2][j - 2] + kSwap);
      rows[i][j] = best;
    }
  }
  return rows[typed.size()][name.size()];
}

// The nearest of names is suggested when its distance is below this (git's threshold).
constexpr std::size_t kNearEnough = 6;

// A subcommand a user is shown: one kept for old command lines has no group and is not.
bool IsListed(const CLI::App& sub) { return !sub.get_group().empty(); }

// The subcommands that command lists, in its order, as "a, b, c".
std::string SubcommandList(const CLI::App& command) {
  std::string list;
  for (const CLI::App* sub : command.get_subcommands({}))
    if (IsListed(*sub)) list += (list.empty() ? "" : ", ") + sub->get_name();
  return list;
}

// "NAME is not a subcommand of faxbridge; did you mean ...?" (when one is near) with the
// subcommands there are; without a name, that one is required.
std::string NoSuchSubcommand(const CLI::App& command, const std::string& name) {
  std::string nearest;
  std::size_t distance = kNearEnough;
  for (const CLI::App* sub : command.get_subcommands({})) {
    if (!IsListed(*sub)) continue;
    if (const std::size_t d = TypoDistance(name, sub->get_name()); d < distance) {
      distance = d;
      nearest = sub->get_name();
    }
  }
  const std::string path = command.get_parent() ? "faxbridge " + command.get_name() : "faxbridge";
  const std::string list = SubcommandList(command);
  if (name.empty()) return path + " needs a subcommand: " + list;
  return "\"" + name + "\" is not a subcommand of " + path +
         (nearest.empty() ? "." : "; did you mean \"" + nearest + "\"?") +
         " The subcommands: " + list;
}

// "--bogus is not an option of faxbridge" with the options there are.
std::string NoSuchOption(const CLI::App& command, const std::string& name) {
  std::string list;
  for (const CLI::Option* option : command.get_options()) {
    std::string names = option->get_name(false, true);  // "-h,--help" as "-h/--help"
    std::replace(names.begin(), names.end(), ',', '/');
    list += (list.empty() ? "" : ", ") + names;
  }
  const std::string path = command.get_parent() ? "faxbridge " + command.get_name() : "faxbridge";
  return name + " is not an option of " + path + " (before a subcommand: " + list + ")";
}

// The fault of the subcommand names on the command line (each level's first word not an
// option) and of the options before them, before the parser says less.
std::optional<std::string> SubcommandFault(const CLI::App& app, int argc, char** argv) {
  const CLI::App* level = &app;
  for (int i = 1; i < argc && !level->get_subcommands({}).empty(); ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") return std::nullopt;
    if (arg.starts_with("-")) {
      const std::string name = arg.substr(0, arg.find('='));
      if (!level->get_option_no_throw(name)) return NoSuchOption(*level, name);
      continue;
    }
    const CLI::App* sub = nullptr;
    for (const CLI::App* candidate : level->get_subcommands({}))
      if (candidate->get_name() == arg) sub = candidate;
    if (!sub) return NoSuchSubcommand(*level, arg);
    level = sub;
  }
  if (level != &app && level->get_subcommands({}).empty()) return std::nullopt;
  if (level->get_name() == "help" || level->get_name() == "version") return std::nullopt;
  return NoSuchSubcommand(*level, "");
}

// A flag given an empty value ("--high-resolution="), which the parser would take as on: like
// any value that is not a Boolean, a usage error.
std::optional<std::string> EmptyFlagValue(const CLI::App& app, int argc, char** argv) {
  std::vector<const CLI::App*> levels = {&app};
  std::vector<std::string> flags;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const CLI::Option* option : levels[i]->get_options())
      if (option->get_expected_max() == 0)
        for (const std::string& name : option->get_lnames()) flags.push_back("--" + name + "=");
    for (const CLI::App* sub : levels[i]->get_subcommands({})) levels.push_back(sub);
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    for (const std::string& flag : flags)
      if (arg == flag)
        return flag.substr(0, flag.size() - 1) +
               ": expected a Boolean (true, false, 1, 0, yes, no, on, off), not an empty value";
  }
  return std::nullopt;
}

// The command's run; its exit status.
int RunCommand(int argc, char** argv) {
  CLI::App app{
      "faxbridge: hands fax jobs to WinFax over DDE (or to the embedded winfaxsim), or to a "
      "HylaFAX fax server",
      "faxbridge"};
  const std::string versionText = std::string("faxbridge ") + FAXBRIDGE_VERSION;
  app.set_version_flag("--version", versionText);
  app.require_subcommand(1);
  // The parser's own messages, as the command's: each subcommand takes it when added.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("faxbridge: ") + e.what() + "\nRun with --help for more information.\n";
  });

  // send
  PeerOptions sendPeer;
  std::string sendJob;
  std::map<std::string, std::vector<std::string>> sendValues;
  std::map<std::string, bool> sendFlags;
  std::vector<CLI::Option*> propertyOptions;
  CLI::App* send =
      app.add_subcommand("send", "Set the component's properties in the order given, then SendFax");
  // The fields' options; the flags after the options with a value.
  for (const bool flags : {false, true}) {
    for (const JobField& field : JobFields()) {
      if ((field.type == FieldType::Boolean) != flags) continue;
      propertyOptions.push_back(
          flags ? send->add_flag(field.option, sendFlags[field.option], field.help)
                : send->add_option(field.option, sendValues[field.option], field.help)
                      ->type_name(field.valueName)
                      ->allow_extra_args(false));
    }
  }
  CLI::Option* job = send->add_option("--job", sendJob,
                                      "Send the job of a JSON job file instead (described below)")
                         ->type_name("FILE");
  send->footer(JobFileHelp());
  AddPeerOptions(*send, sendPeer);
  HylafaxOptions sendHylafax;
  AddHylafaxOptions(*send, sendHylafax);
  AddVerboseAndJsonOptions(*send, sendHylafax);
  AddReplaceUnprintableOption(*send, sendHylafax);
  const CLI::Option* sendServer = send->get_option("--hylafax");
  ServerJobValues sendServerJob;
  AddServerJobOptions(*send, sendServer, sendServerJob);

  // receive
  PeerOptions receivePeer;
  CLI::App* receive = app.add_subcommand("receive", "Ask WinFax to receive a fax now");
  AddPeerOptions(*receive, receivePeer);

  // review
  std::string reviewJob;
  CLI::App* review = app.add_subcommand(
      "review",
      "Queue a job's recipients, review them in the recipient list dialog and print "
      "the queue that remains as a job file");
  review->add_option("--job", reviewJob, "The JSON job file")->type_name("FILE")->required();

  // inspect
  CLI::App* inspect = app.add_subcommand(
      "inspect", "The package's registrations, the editor of each property and its identity");

  // form
  CLI::App* form = app.add_subcommand("form", "The component stored in a form file");
  form->require_subcommand(1);
  std::string showFile, convertIn, convertOut, editFile, editComponent, editProperty, editValue;
  CLI::App* show = form->add_subcommand("show", "Print the components of a form file as text");
  show->add_option("FILE", showFile, "A binary (.dfm) or text form file")->required();
  CLI::App* convert =
      form->add_subcommand("convert", "Convert a form file between its binary and its text form");
  convert->add_option("IN", convertIn, "The form file to read")->required();
  convert->add_option("OUT", convertOut, "The file to write, in the other form")->required();
  CLI::App* edit = form->add_subcommand(
      "edit", "Set a property through its property editor and write the file back in its form");
  edit->add_option("FILE", editFile, "The form file")->required();
  edit->add_option("COMPONENT", editComponent, "The component's name")->required();
  edit->add_option("PROPERTY", editProperty, "The property's name")->required();
  CLI::Option* value = edit->add_option(
      "VALUE", editValue, "The value as typed; without it the editor's dialog (Edit)");

  FaxServerCommands serverCommands(app);
  ServeCommand serveCommand(app);

  // help [SUBCOMMAND...]
  std::vector<std::string> helpTopic;
  CLI::App* help =
      app.add_subcommand("help", "Show the help of faxbridge or of a subcommand, as --help does");
  help->add_option("SUBCOMMAND", helpTopic, "The subcommand, with its own (form edit)");

  // version, as --version
  CLI::App* version = app.add_subcommand("version", "Show the version, as --version does");

  if (const auto fault = SubcommandFault(app, argc, argv)) {
    std::fprintf(stderr, "faxbridge: %s\nRun with --help for more information.\n", fault->c_str());
    return kExitUsage;
  }
  if (const auto fault = EmptyFlagValue(app, argc, argv)) {
    std::fprintf(stderr, "faxbridge: %s\nRun with --help for more information.\n", fault->c_str());
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  if (*version) {
    std::cout << versionText << '\n' << std::flush;
    return std::cout ? kExitDone : kExitStepFailed;
  }
  if (*help) {
    const CLI::App* topic = &app;
    std::string path = app.get_name();
    for (const std::string& name : helpTopic) {
      const CLI::App* sub = nullptr;
      for (const CLI::App* candidate : topic->get_subcommands({}))
        if (candidate->get_name() == name) sub = candidate;
      if (!sub) {
        std::fprintf(stderr, "faxbridge: %s\n", NoSuchSubcommand(*topic, name).c_str());
        return kExitUsage;
      }
      topic = sub;
      path += " " + topic->get_name();
    }
    // The formatter itself: help() of the command would show the help subcommand's.
    std::cout << topic->get_formatter()->make_help(topic, path, CLI::AppFormatMode::Normal)
              << std::flush;
    return std::cout ? kExitDone : kExitStepFailed;
  }

  try {
    if (*send) {
      ServerJobValues serverJob = GivenServerJobValues(*send, sendServerJob);
      if (*job) {
        // The job file's server settings, under those of the command line.
        JobFileServerSettings fromFile;
        ReadJobFile(sendJob, false, &fromFile);
        if (!*sendServer && !fromFile.places.empty())
          throw UsageError(fromFile.places.begin()->second +
                           ": a setting of the HylaFAX "
                           "server's job, which needs --hylafax");
        serverJob.merge(fromFile.values);
      }
      if (*sendServer) {
        // A page size named nowhere else comes from the settings file, before the locale.
        const auto page = serverJob.contains("--page-size") ? std::nullopt : PageSizeSetting();
        if (page) ServerJobSettingsOf({{"--page-size", page->value}}, page->place);
        if (page) serverJob["--page-size"] = page->value;
        sendHylafax.jobSettings = ServerJobSettingsOf(serverJob);
      }
      if (*job) {
        for (const CLI::Option* option : propertyOptions)
          if (*option)
            throw UsageError("--job: a job file sets the whole job; " + option->get_name() +
                             " cannot be given with it");
        if (*sendServer) {
          if (JobReplacesUnprintable(sendJob)) sendHylafax.replaceUnprintable = true;
          return SendToHylafax(sendHylafax, sendPeer,
                               [&](const PeerOptions& peer) { return RunSendJob(sendJob, peer); });
        }
        return RunSendJob(sendJob, sendPeer);
      }
      std::vector<SendStep> steps;
      std::map<std::string, std::size_t> used;
      for (const CLI::Option* option : send->parse_order()) {
        const std::string name = option->get_name();
        const JobField* field = FieldOfOption(name);
        if (!field) continue;
        if (field->type == FieldType::Boolean)
          steps.push_back({field, sendFlags.at(name) ? "true" : ""});
        else
          steps.push_back({field, sendValues.at(name).at(used[name]++)});
      }
      if (*sendServer)
        return SendToHylafax(sendHylafax, sendPeer,
                             [&](const PeerOptions& peer) { return RunSend(steps, peer); });
      return RunSend(steps, sendPeer);
    }
    if (const auto status = serverCommands.Run()) return *status;
    if (const auto status = serveCommand.Run()) return *status;
    if (*receive) return RunReceive(receivePeer);
    if (*review) return RunReview(reviewJob);
    if (*inspect) return RunInspect();
    if (*show) return RunFormShow(showFile);
    if (*convert) return RunFormConvert(convertIn, convertOut);
    if (*edit)
      return RunFormEdit(editFile, editComponent, editProperty,
                         *value ? std::optional<std::string>(editValue) : std::nullopt);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "faxbridge: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "faxbridge: %s\n", e.what());
    return kExitStepFailed;
  }
  return kExitUsage;
}

}  // namespace

// The check gets the exit status only after RunCommand has returned, when the command has finished
// its own output.
int main(int argc, char** argv) { return StandardOutputChecked(RunCommand(argc, argv)); }
