/*
 * Polls a HylaFAX server over one connection until the jobs asked for have ended or the timeout
 * has passed. Each round of WaitForJobs lists the jobs, makes an outcome of each entry through
 * FromListing, and asks the server for a fuller one where a job has ended or is on a call.
 * ProgressOf turns the outcome into what the callback sees, which is told only of changes. Ended
 * outcomes are kept and not asked for again.
 */
#include <delivery/JobWait.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>

namespace delivery {
namespace {

using TStage = JobProgress::TStage;

bool operator==(const JobProgress& a, const JobProgress& b) {
  return a.JobId == b.JobId && a.Stage == b.Stage && a.Page == b.Page && a.Pages == b.Pages &&
         a.Status == b.Status;
}

// A job's outcome as far as the queue's listing tells it.
hylafax::JobOutcome FromListing(const hylafax::JobStatus& job) {
  hylafax::JobOutcome outcome;
  outcome.Id = job.Id;
  // Both the flag and a final code are needed; a job flagged finished under another code is polled
  // further.
  outcome.Finished = job.Finished && (job.StateCode == 'D' || job.StateCode == 'F');
  outcome.Sent = outcome.Finished && job.StateCode == 'D';
  outcome.PagesSent = job.PagesSent;
  outcome.PagesTotal = job.PagesTotal;
  outcome.Dials = job.Dials;
  outcome.Tries = job.Tries;
  outcome.Status = outcome.Sent ? "" : job.Status;
  outcome.Number = job.Number;
  outcome.Owner = job.Owner;
  outcome.Sender = job.Owner;
  // Pages sent show a call that got through, where no session log says so.
  outcome.Connected = job.PagesSent > 0;
  return outcome;
}

}  // namespace

bool WaitResult::AllSent() const {
  // The check for an empty list is needed because all_of is true of an empty range.
  return !TimedOut && !Jobs.empty() &&
         std::all_of(Jobs.begin(), Jobs.end(), [](const auto& job) { return job.Sent; });
}

JobProgress ProgressOf(const hylafax::JobOutcome& outcome, char stateCode) {
  JobProgress progress;
  progress.JobId = outcome.Id;
  progress.Pages = outcome.PagesTotal;
  progress.Status = outcome.Status;
  if (outcome.Finished) {
    progress.Stage = outcome.Sent ? TStage::Sent : TStage::Failed;
    progress.Page = outcome.PagesSent;
  } else if (stateCode == 'R') {
    // On a call: dialling until a fax machine has answered, then the page after those sent.
    progress.Stage = outcome.Connected ? TStage::Sending : TStage::Dialling;
    // The page now being sent, held within the total: 2 sent of 5 gives page 3, 5 of 5 stays at 5,
    // and a total of 0 gives page 1.
    if (outcome.Connected)
      progress.Page = std::min(outcome.PagesSent + 1, std::max(outcome.PagesTotal, 1));
  }
  return progress;
}

WaitResult WaitForJobs(const hylafax::ServerAddress& server, const hylafax::Login& login,
                       const std::vector<std::string>& jobIds, const WaitOptions& options) {
  // The ids are to be distinct: the end test below compares the size of ended, a map by id, with
  // the length of this list.
  if (jobIds.empty()) throw std::invalid_argument("no jobs to wait for");
  const auto start = std::chrono::steady_clock::now();
  // A timeout of zero or less means waiting without a limit.
  const bool bounded = options.Timeout.count() > 0;
  hylafax::Client client(server, login, options.Client);
  std::map<std::string, hylafax::JobOutcome> ended;
  std::map<std::string, JobProgress> told;
  bool filesHidden = false;  // the server refuses to show its job files
  WaitResult result;
  for (;;) {
    const auto listed = client.ListJobs();
    std::vector<hylafax::JobOutcome> now;
    for (const std::string& id : jobIds) {
      if (const auto done = ended.find(id); done != ended.end()) {
        now.push_back(done->second);
        continue;
      }
      const auto job =
          std::find_if(listed.begin(), listed.end(),
                       [&](const hylafax::JobStatus& status) { return status.Id == id; });
      hylafax::JobOutcome outcome;
      char state = '?';
      // A job gone from the listing counts as ended, or the wait would never finish for it.
      if (job == listed.end()) {
        outcome.Id = id;
        outcome.Finished = true;
        outcome.Status = "the server no longer holds job " + id;
      } else {
        state = job->StateCode;
        const bool finished = job->Finished && (state == 'D' || state == 'F');
        outcome = FromListing(*job);
        if ((finished || state == 'R') && !filesHidden) {
          try {
            outcome = client.Outcome(id);
          } catch (const hylafax::HylafaxError& error) {
            // A server that keeps its job files to itself: the listing tells enough.
            if (error.ErrorKind() != hylafax::HylafaxError::Kind::Refused) throw;
            // The outcome from the listing stands, since the refused call assigned nothing; later
            // jobs and rounds no longer ask.
            filesHidden = true;
          }
          // Listed as ended, but the file not yet written so: asked again at the next poll.
          if (finished && !outcome.Finished) state = 'R';
        }
      }
      if (outcome.Finished) ended[id] = outcome;
      const JobProgress progress = ProgressOf(outcome, state);
      if (options.Progress) {
        const auto before = told.find(id);
        if (before == told.end() || !(before->second == progress)) options.Progress(progress);
      }
      told[id] = progress;
      now.push_back(std::move(outcome));
    }
    // Stored before the tests below, so a wait that times out also returns the latest outcomes, in
    // the order of the ids given.
    result.Jobs = std::move(now);
    // Tested before the timeout: jobs that all ended by the last poll are not reported as timed
    // out.
    if (ended.size() == jobIds.size()) break;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (bounded && elapsed >= options.Timeout) {
      result.TimedOut = true;
      break;
    }
    auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(options.PollInterval);
    // The last sleep is cut to the time left, so one more poll falls at the deadline: with a 5 s
    // interval and 2 s left it sleeps 2 s.
    if (bounded)
      pause = std::min(
          pause, std::chrono::duration_cast<std::chrono::milliseconds>(options.Timeout - elapsed));
    // At least 1 ms, as the cast to milliseconds can cut a short remainder to zero.
    std::this_thread::sleep_for(std::max(pause, std::chrono::milliseconds(1)));
  }
  client.Quit();
  return result;
}

}  // namespace delivery
