#include "StatusCommand.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include <hylafax/Client.h>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "IsoTime.h"
#include "JobOutcomeText.h"
#include "JobReport.h"
#include "OutboxStatus.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

StatusCommand::StatusCommand(CLI::App& app) {
  command_ = app.add_subcommand("status", "The jobs of a HylaFAX server, waiting and done");
  AddServerOptions(*command_, connection_);
  CLI::Option* job =
      command_
          ->add_option("--job", job_,
                       "One job: what became of it (result, pages, the receiver's identity, "
                       "when and how long the call was, a failure's reason), then every parameter")
          ->type_name("ID");
  CLI::Option* report =
      command_
          ->add_option("--report", report_,
                       "With --job: write the job's transmission report, a PDF file made afresh "
                       "(never written through a link); one there already is refused unless "
                       "--force")
          ->type_name("FILE.pdf")
          ->needs(job);
  command_->add_flag("--force", force_, "With --report: replace the file it names")->needs(report);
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
  if (command_->get_option("--job")->count() > 0) return ShowJob(client);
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
      std::printf("%-5s %-8s %-16s %-20s pages %d/%d dials %d/%d tries %d/%d %s %s\n",
                  job.Id.c_str(), state.c_str(), job.Number.c_str(), job.Recipient.c_str(),
                  job.PagesSent, job.PagesTotal, job.Dials, job.MaxDials, job.Tries, job.MaxTries,
                  LocalTime(job.SendTime).c_str(), job.Status.c_str());
    }
  }
  client.Quit();
  return kExitDone;
}

int StatusCommand::ShowJob(hylafax::Client& client) {
  const auto parameters = client.JobParameters(job_);
  // What became of it; a server that keeps its job files to itself shows the parameters alone.
  std::optional<hylafax::JobOutcome> outcome;
  try {
    outcome = client.Outcome(job_);
  } catch (const hylafax::HylafaxError& error) {
    if (error.ErrorKind() != hylafax::HylafaxError::Kind::Refused) throw;
    std::fprintf(stderr, "faxbridge: job %s: what became of it cannot be read: %s\n", job_.c_str(),
                 error.what());
  }
  if (json_) {
    nlohmann::ordered_json object;
    if (outcome) object = OutcomeJson(*outcome);
    // The server's names (DIALSTRING) in the keys' one style, snake_case: dialstring.
    for (const auto& parameter : parameters) {
      std::string key = ServerText(parameter.Name);
      for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      object[key] = ServerText(parameter.Value);
    }
    std::printf("%s\n", object.dump().c_str());
  } else {
    if (outcome)
      for (const auto& [label, value] : OutcomeLines(*outcome))
        std::printf("%s: %s\n", label.c_str(), value.c_str());
    for (const auto& parameter : parameters)
      std::printf("%s: %s\n", parameter.Name.c_str(), parameter.Value.c_str());
  }
  // What was shown comes before the report's note on standard error.
  std::fflush(stdout);
  int status = kExitDone;
  if (!report_.empty()) {
    if (!outcome) {
      std::fprintf(stderr, "faxbridge: --report: no report of job %s\n", job_.c_str());
      status = kExitStepFailed;
    } else {
      try {
        const std::string note = WriteJobReport(client, *outcome, report_,
                                                force_ ? TExisting::Replace : TExisting::Refuse);
        std::fprintf(stderr, "job %s: transmission report to %s%s\n", job_.c_str(), report_.c_str(),
                     note.empty() ? "" : (" (first page: " + note + ")").c_str());
      } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "faxbridge: --report: %s\n", e.what());
        status = kExitStepFailed;
      }
    }
  }
  client.Quit();
  return status;
}

}  // namespace faxbridge_cli
