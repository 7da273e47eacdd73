// faxbridge: send a fax job, ask for a fax to be received, review a queue, inspect the package
// and look at or edit the component stored in a form file.
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "HylafaxSend.h"
#include "ServerCommands.h"
#include "UsageError.h"

namespace {

using namespace faxbridge_cli;

// --embedded / --dde, --transcript and --outbox, for the subcommands that talk to WinFax.
void AddPeerOptions(CLI::App& command, PeerOptions& peer) {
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

struct SendOptionSpec {
  const char* name;
  const char* type;
  const char* help;
};

// The options of send that set a property, in the order a host sets them.
constexpr SendOptionSpec kSendValues[] = {
    {"--to", "NUMBER", "FaxNo; each --to after the first first queues the pending recipient"},
    {"--attention", "TEXT", "Attention"},
    {"--company", "TEXT", "Company"},
    {"--time", "TEXT", "TimeToSend"},
    {"--date", "TEXT", "DateToSend"},
    {"--subject", "TEXT", "Subject"},
    {"--keywords", "TEXT", "Keywords"},
    {"--billing-code", "TEXT", "BillingCode"},
    {"--mode", "fax|bft", "Mode"},
    {"--attachment", "FILE", "Attachment"},
    {"--cover-page", "FILE", "CoverPage"},
    {"--cover-text", "LINE", "A line of CoverPageText (repeatable, in order)"},
};
constexpr SendOptionSpec kSendFlags[] = {
    {"--high-resolution", "", "HighResolution = True"},
    {"--show-send-screen", "", "ShowSendScreen = True"},
    {"--cover-page-only", "", "CoverPageOnly = True"},
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"faxbridge: hands fax jobs to WinFax over DDE (or to the embedded winfaxsim)",
               "faxbridge"};
  app.set_version_flag("--version", std::string("faxbridge ") + FAXBRIDGE_VERSION);
  app.require_subcommand(1);

  // send
  PeerOptions sendPeer;
  std::string sendJob;
  std::map<std::string, std::vector<std::string>> sendValues;
  std::vector<CLI::Option*> propertyOptions;
  CLI::App* send =
      app.add_subcommand("send", "Set the component's properties in the order given, then SendFax");
  for (const SendOptionSpec& spec : kSendValues) {
    propertyOptions.push_back(send->add_option(spec.name, sendValues[spec.name], spec.help)
                                  ->type_name(spec.type)
                                  ->allow_extra_args(false));
  }
  for (const SendOptionSpec& spec : kSendFlags)
    propertyOptions.push_back(send->add_flag(spec.name, spec.help));
  CLI::Option* job = send->add_option("--job", sendJob,
                                      "Send the job of a JSON job file instead (described below)")
                         ->type_name("FILE");
  send->footer(
      "A job file is one JSON object (UTF-8): \"attachment\", \"cover_page\" (strings), "
      "\"cover_page_text\" (an array of strings), \"high_resolution\", \"show_send_screen\", "
      "\"cover_page_only\" (true or false) and \"recipients\", an array of objects with "
      "\"fax_no\", \"time_to_send\", \"date_to_send\", \"attention\", \"company\", "
      "\"subject\", \"keywords\", \"billing_code\" (strings) and \"mode\" (\"Fax\" or "
      "\"BFT\"). A missing key is empty, false or Fax. Texts may hold only characters of code page "
      "1252.\n"
      "Exit status: 0 sent, 1 a step failed (its box was shown), 2 a usage or job-file error "
      "(nothing was sent).");
  AddPeerOptions(*send, sendPeer);
  HylafaxOptions sendHylafax;
  AddHylafaxOptions(*send, sendHylafax);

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

  ServerCommands serverCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }

  try {
    if (*send) {
      if (*job) {
        for (const CLI::Option* option : propertyOptions)
          if (*option)
            throw UsageError("--job: a job file sets the whole job; " + option->get_name() +
                             " cannot be given with it");
        if (!sendHylafax.server.empty())
          return SendToHylafax(sendHylafax, sendPeer,
                               [&](const PeerOptions& peer) { return RunSendJob(sendJob, peer); });
        return RunSendJob(sendJob, sendPeer);
      }
      std::vector<SendStep> steps;
      std::map<std::string, std::size_t> used;
      for (const CLI::Option* option : send->parse_order()) {
        const std::string name = option->get_name();
        const auto values = sendValues.find(name);
        if (values == sendValues.end()) {
          const bool isFlag = name == "--high-resolution" || name == "--show-send-screen" ||
                              name == "--cover-page-only";
          if (isFlag) steps.push_back({name, ""});
          continue;
        }
        steps.push_back({name, values->second.at(used[name]++)});
      }
      if (!sendHylafax.server.empty())
        return SendToHylafax(sendHylafax, sendPeer,
                             [&](const PeerOptions& peer) { return RunSend(steps, peer); });
      return RunSend(steps, sendPeer);
    }
    if (const auto status = serverCommands.Run()) return *status;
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
