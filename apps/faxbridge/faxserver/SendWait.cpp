/*
 * Waits for jobs already on the server and reports how each ended. WaitForSentJobs reads the time
 * limit, passes the job ids to delivery::WaitForJobs with a progress callback when standard error
 * is a terminal, then prints the results. Results go to standard output and progress and failures
 * to standard error, so the output stays readable by programs. The exit status is success when all
 * were sent and the output could be written.
 */
#include "SendWait.h"

#include <charconv>
#include <cstdio>
#include <iostream>

#include <delivery/JobWait.h>

#include "Commands.h"
#include "JobOutcomeText.h"
#include "StandardError.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

using TStage = delivery::JobProgress::TStage;

std::string StageText(const delivery::JobProgress& progress) {
  switch (progress.Stage) {
    case TStage::Waiting:
      return progress.Status.empty() ? "waiting" : "waiting (" + progress.Status + ")";
    case TStage::Dialling:
      return "dialling";
    case TStage::Sending:
      return "page " + std::to_string(progress.Page) + " of " + std::to_string(progress.Pages);
    case TStage::Sent:
      return "sent";
    case TStage::Failed:
      return "failed";
  }
  // Reached only for a value outside the enumerators, since every case above returns.
  return "";
}

}  // namespace

void AddWaitOptions(CLI::App& command, WaitRequest& request) {
  // needs() makes CLI11 refuse --wait without --hylafax, and below --wait-timeout without --wait.
  // --hylafax must already have been added to the command, because it is looked up by name here.
  CLI::Option* wait =
      command
          .add_flag("--wait", request.wait,
                    "With --hylafax: wait until every recipient's fax is sent or has failed; exit "
                    "status 0 only when every one was sent (progress shown on a terminal)")
          ->needs("--hylafax");
  command
      .add_option("--wait-timeout", request.timeout,
                  "With --wait: wait at most this long (seconds, or with s, m or h: 90, 15m, 2h)")
      ->type_name("DURATION")
      ->needs(wait);
}

std::optional<std::chrono::seconds> WaitTimeout(const WaitRequest& request) {
  if (request.timeout.empty()) return std::nullopt;
  const std::string& text = request.timeout;
  long long value = 0;
  // from_chars stops at the first character that is not a digit, and the rest is the unit: "15m"
  // gives 15 and "m", so 900 seconds. An unknown unit gets scale 0, which is refused below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const std::string unit(end, text.data() + text.size());
  const long long scale = unit.empty() || unit == "s" ? 1
                          : unit == "m"               ? 60
                          : unit == "h"               ? 3600
                                                      : 0;
  // The order matters: scale == 0 is tested before the division by scale. Dividing the limit of
  // 366 days, instead of multiplying the value, avoids overflow; with h the most is 8784.
  if (error != std::errc() || end == text.data() || scale == 0 || value <= 0 ||
      value > 366LL * 24 * 3600 / scale)
    throw UsageError(
        "--wait-timeout: expected a number of seconds, or of minutes or hours with m "
        "or h (90, 15m, 2h), more than zero and at most a year, not \"" +
        text + "\"");
  return std::chrono::seconds(value * scale);
}

int WaitForSentJobs(const hylafax::ServerAddress& server, const hylafax::Login& login,
                    const hylafax::ClientOptions& clientOptions, const std::vector<SentJob>& jobs,
                    const WaitRequest& request, bool json) {
  const auto timeout = WaitTimeout(request);
  std::vector<std::string> ids;
  for (const SentJob& job : jobs) ids.push_back(job.jobId);
  // The outcomes and progress carry a job id, so the recipient's number is looked up from the list
  // of sent jobs; an unknown id gives an empty text.
  const auto numberOf = [&](const std::string& id) {
    for (const SentJob& job : jobs)
      if (job.jobId == id) return job.number;
    return std::string();
  };
  delivery::WaitOptions options;
  options.Client = clientOptions;
  if (timeout) options.Timeout = *timeout;
  // Without a terminal no callback is set, so redirected standard error gets no progress lines.
  // The callback captures locals by reference, which is sound because WaitForJobs is called while
  // they exist.
  if (StandardErrorIsTerminal())
    options.Progress = [&](const delivery::JobProgress& progress) {
      std::fprintf(stderr, "%s (job %s): %s\n", numberOf(progress.JobId).c_str(),
                   progress.JobId.c_str(), StageText(progress).c_str());
      std::fflush(stderr);
    };
  delivery::WaitResult result;
  try {
    result = delivery::WaitForJobs(server, login, ids, options);
  } catch (const hylafax::HylafaxError& error) {
    // Losing contact does not cancel the jobs, so the message lists every number and job id for a
    // later query.
    std::string kept;
    for (const SentJob& job : jobs)
      kept += (kept.empty() ? "" : ", ") + job.number + " job " + job.jobId;
    std::fprintf(stderr, "faxbridge: --wait: %s (the jobs stay on the server: %s)\n", error.what(),
                 kept.c_str());
    return kExitStepFailed;
  }
  int status = result.AllSent() ? kExitDone : kExitStepFailed;
  for (const hylafax::JobOutcome& outcome : result.Jobs) {
    const std::string number = numberOf(outcome.Id);
    if (json) {
      nlohmann::ordered_json object = {{"number", number}, {"job_id", outcome.Id}};
      // A named object is needed: items() refers to it, and a temporary could be gone before the
      // loop ends. The outcome's own number is skipped so that the recipient's number set above
      // stays.
      const nlohmann::ordered_json outcomeObject = OutcomeJson(outcome);
      for (const auto& [key, value] : outcomeObject.items())
        if (key != "number") object[key] = value;
      std::cout << object.dump() << '\n';
    } else {
      std::cout << number << ": " << ResultName(outcome) << ", " << outcome.PagesSent << " of "
                << outcome.PagesTotal << " pages"
                << (outcome.Receiver.empty() ? "" : " to " + outcome.Receiver) << " (job "
                << outcome.Id << ")\n";
    }
    // An unfinished job is tested first, since its Sent is not yet a verdict; the message repeats
    // the limit as the user typed it.
    if (!outcome.Finished)
      std::fprintf(stderr, "faxbridge: %s (job %s): not finished within %s%s\n", number.c_str(),
                   outcome.Id.c_str(), request.timeout.c_str(),
                   outcome.Status.empty() ? "" : (" (" + outcome.Status + ")").c_str());
    else if (!outcome.Sent)
      std::fprintf(
          stderr, "faxbridge: %s (job %s): failed: %s\n", number.c_str(), outcome.Id.c_str(),
          outcome.Status.empty() ? "(the server gives no reason)" : outcome.Status.c_str());
  }
  // Buffered output may fail only when flushed, for example on a full disk, so the stream is
  // checked afterwards. Lost results make the status a failure even when every fax was sent.
  std::cout.flush();
  if (!std::cout) {
    std::fprintf(stderr, "faxbridge: cannot write to standard output\n");
    status = kExitStepFailed;
  }
  return status;
}

}  // namespace faxbridge_cli
