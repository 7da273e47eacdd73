/*
 * Turns the send command line into an ordered list of steps, taken either from a job file or from
 * the field options as typed, and sends it to WinFax or through a HylaFAX server. The constructor
 * registers the options and builds the help from the same field table that parsing uses. Run
 * gathers the server's settings first, since both ways of sending need them, then picks the source
 * of the steps.
 */
#include "SendCommand.h"

#include <algorithm>
#include <utility>

#include "Commands.h"
#include "JobFile.h"
#include "PeerCommandOptions.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {

// "A", "B" and "C": the items joined as a sentence lists them.
std::string Listed(const std::vector<std::string>& items) {
  // Three items give "A, B and C", two give "A and B", one stands alone.
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// The keys of fields, those of one type together: "\"a\", \"b\" (strings)".
std::vector<std::string> KeysByType(const std::vector<const JobField*>& fields) {
  // Only neighbours of one type are grouped, so the order of fields is kept: text, text, boolean
  // gives two groups, while text, boolean, text gives three.
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < fields.size();) {
    std::size_t end = i;
    std::string keys;
    // The first pass compares the field with itself, so end always moves past i and the outer loop
    // ends.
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
  // A negative record marks a job-wide setting; the others belong to a recipient and are listed in
  // record order.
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

}  // namespace

SendCommand::SendCommand(CLI::App& app) {
  command_ =
      app.add_subcommand("send", "Set the component's properties in the order given, then SendFax");
  // The fields' options; the flags after the options with a value.
  for (const bool flags : {false, true}) {
    for (const JobField& field : JobFields()) {
      if ((field.type == FieldType::Boolean) != flags) continue;
      // One value per occurrence is what lets RunOptions pair each occurrence with its value. The
      // options are kept so that RunJobFile can refuse them.
      property_options_.push_back(
          flags ? command_->add_flag(field.option, flags_[field.option], field.help)
                : command_->add_option(field.option, values_[field.option], field.help)
                      ->type_name(field.valueName)
                      ->allow_extra_args(false));
    }
  }
  job_ = command_
             ->add_option("--job", job_file_,
                          "Send the job of a JSON job file instead (described below)")
             ->type_name("FILE");
  command_->footer(JobFileHelp());
  AddPeerOptions(*command_, peer_);
  AddSendHylafaxOptions(*command_, hylafax_);
  AddVerboseAndJsonOptions(*command_, hylafax_);
  AddWaitOptions(*command_, hylafax_.wait);
  AddReplaceUnprintableOption(*command_, hylafax_);
  // Looked up by name, so the HylaFAX options must have been added by now; the server's job
  // options below need it.
  server_ = command_->get_option("--hylafax");
  AddServerJobOptions(*command_, server_, server_job_);
}

std::optional<int> SendCommand::Run() {
  if (!*command_) return std::nullopt;
  ServerJobValues serverJob = GivenServerJobValues(*command_, server_job_);
  // The job file, read once: its steps, and its server settings under those of the command line.
  Job jobSteps;
  JobFileServerSettings fromFile;
  if (*job_) {
    jobSteps = ReadJobFile(job_file_, true, &fromFile);
    if (!*server_ && !fromFile.places.empty())
      throw UsageError(fromFile.places.begin()->second +
                       ": a setting of the HylaFAX "
                       "server's job, which needs --hylafax");
    // merge keeps keys already present, so a page size given on the command line stays and the
    // file's is passed over.
    serverJob.merge(fromFile.values);
  }
  if (*server_) {
    // A page size named nowhere else comes from the settings file, before the locale.
    const auto page = serverJob.contains("--page-size") ? std::nullopt : PageSizeSetting();
    // Called for its check alone, while the setting's own place is at hand; the call on the merged
    // values below is given no place.
    if (page) ServerJobSettingsOf({{"--page-size", page->value}}, page->place);
    if (page) serverJob["--page-size"] = page->value;
    hylafax_.jobSettings = ServerJobSettingsOf(serverJob);
  }
  return *job_ ? RunJobFile(std::move(jobSteps), fromFile.replaceUnprintable) : RunOptions();
}

int SendCommand::RunJobFile(Job steps, bool replaceUnprintable) {
  // Checked before either way of sending starts, so a mixed command line sends nothing.
  for (const CLI::Option* option : property_options_)
    if (*option)
      throw UsageError("--job: a job file sets the whole job; " + option->get_name() +
                       " cannot be given with it");
  if (!*server_) return RunSendJob(job_file_, std::move(steps), peer_);
  // A copy, in which the job file can turn the replacement on but not undo the option.
  HylafaxOptions hylafax = hylafax_;
  if (replaceUnprintable) hylafax.replaceUnprintable = true;
  // SendToHylafax supplies the peer the job is sent to. The callback moves the steps out, so it
  // should run once.
  return SendToHylafax(hylafax, peer_, [&](const PeerOptions& peer) {
    return RunSendJob(job_file_, std::move(steps), peer);
  });
}

int SendCommand::RunOptions() {
  std::vector<SendStep> steps;
  std::map<std::string, std::size_t> used;
  // The order typed is the order of the steps, which decides the recipient a field falls to.
  // Options that are no job field, such as --transcript, are skipped.
  for (const CLI::Option* option : command_->parse_order()) {
    const std::string name = option->get_name();
    const JobField* field = FieldOfOption(name);
    if (!field) continue;
    // A flag's step holds "true" or empty text. Other options take their next unused value: the
    // second time a name comes up, used is 1 and the value at index 1 is taken.
    if (field->type == FieldType::Boolean)
      steps.push_back({field, flags_.at(name) ? "true" : ""});
    else
      steps.push_back({field, values_.at(name).at(used[name]++)});
  }
  if (!*server_) return RunSend(steps, peer_);
  return SendToHylafax(hylafax_, peer_,
                       [&](const PeerOptions& peer) { return RunSend(steps, peer); });
}

}  // namespace faxbridge_cli
