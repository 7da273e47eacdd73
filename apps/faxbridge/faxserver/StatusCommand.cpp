/*
 * Lists a HylaFAX server's jobs, shows one job's parameters, or hands over to the outbox report.
 * The constructor binds options to members, parsing fills them, and Run picks the branch: not
 * chosen, outbox, or server. On the server path it first completes the server and user from the
 * defaults, because ShowJobs connects with whatever connection_ then holds. Output is plain text
 * or, with --json, one object a line.
 */
#include "StatusCommand.h"

#include <cstdio>

#include <hylafax/Client.h>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "IsoTime.h"
#include "OutboxStatus.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

StatusCommand::StatusCommand(CLI::App& app) {
  command_ = app.add_subcommand("status", "The jobs of a HylaFAX server, waiting and done");
  // Comes before the --outbox option, which looks up --hylafax to exclude it. CLI11 keeps
  // references to the members, so this object must stay where it is until parsing is done.
  AddServerOptions(*command_, connection_);
  command_->add_option("--job", job_, "One job, with every parameter")->type_name("ID");
  // Or the outbox of faxbridge serve: what became of the jobs it took.
  CLI::Option* server = command_->get_option("--hylafax");
  command_
      ->add_option("--outbox", outbox_,
                   "The outbox of faxbridge serve: each job's state, recipients and server job ids")
      ->type_name("DIR")
      ->excludes(server);
  command_->add_flag("--json", json_, "One JSON object a job");
  command_->add_flag("--no-header", no_header_, "Leave out the header line of the job list");
}

std::optional<int> StatusCommand::Run() {
  if (!*command_) return std::nullopt;
  // Tested before the defaults are looked up, so a FAXSERVER in the environment does not turn an
  // outbox query into a server one.
  if (!outbox_.empty()) return ShowOutboxStatus(outbox_, json_);
  if (!FindServerDefaults(connection_.server, connection_.user))
    throw UsageError(
        "status: --hylafax HOST[:PORT] or --outbox DIR is required (no server is "
        "named in FAXSERVER or in " +
        SettingsFile().string() + ")");
  return ShowJobs();
}

int StatusCommand::ShowJobs() {
  hylafax::Client client = Connect(connection_);
  // --job given, even empty: that one job, never the whole list.
  if (command_->get_option("--job")->count() > 0) {
    const auto parameters = client.JobParameters(job_);
    if (json_) {
      nlohmann::ordered_json object;
      // The server's names (DIALSTRING) in the keys' one style, snake_case: dialstring.
      for (const auto& parameter : parameters) {
        std::string key = ServerText(parameter.Name);
        // Only A to Z are changed, whatever the locale, so the bytes of multi-byte UTF-8
        // characters stay whole.
        for (char& ch : key)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        // dump throws on invalid UTF-8, hence the conversion of each text. A name that came twice
        // would keep the later value, in the first one's position.
        object[key] = ServerText(parameter.Value);
      }
      std::printf("%s\n", object.dump().c_str());
    } else {
      for (const auto& parameter : parameters)
        std::printf("%s: %s\n", parameter.Name.c_str(), parameter.Value.c_str());
    }
    client.Quit();
    return kExitDone;
  }
  const auto jobs = client.ListJobs();
  if (!json_ && !no_header_)
    std::printf("%-5s %-8s %-16s %-20s %s\n", "JOB", "STATE", "NUMBER", "RECIPIENT",
                "PAGES, DIALS, TRIES, TIME TO SEND, STATUS");
  for (const auto& job : jobs) {
    const std::string state = hylafax::StateName(job.StateCode);
    if (json_) {
      const nlohmann::ordered_json object = {
          {"id", job.Id},
          {"state", state},
          {"number", ServerText(job.Number)},
          {"recipient", ServerText(job.Recipient)},
          {"company", ServerText(job.Company)},
          {"owner", ServerText(job.Owner)},
          {"pages", job.PagesSent},
          {"total_pages", job.PagesTotal},
          {"dials", job.Dials},
          {"max_dials", job.MaxDials},
          {"tries", job.Tries},
          {"max_tries", job.MaxTries},
          {"send_time", job.SendTime == 0 ? "now" : IsoLocalTime(job.SendTime)},
          {"status", ServerText(job.Status)},
          {"finished", job.Finished}};
      std::printf("%s\n", object.dump().c_str());
    } else {
      // The widths are minimums: a longer number or recipient pushes the rest of its line right
      // instead of being cut.
      std::printf("%-5s %-8s %-16s %-20s pages %d/%d dials %d/%d tries %d/%d %s %s\n",
                  job.Id.c_str(), state.c_str(), job.Number.c_str(), job.Recipient.c_str(),
                  job.PagesSent, job.PagesTotal, job.Dials, job.MaxDials, job.Tries, job.MaxTries,
                  LocalTime(job.SendTime).c_str(), job.Status.c_str());
    }
  }
  client.Quit();
  return kExitDone;
}

}  // namespace faxbridge_cli
