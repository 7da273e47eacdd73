/*
 * Sends a fax job to a HylaFAX server by running the embedded peer with a job handler that
 * delivers to that server. SendToHylafax settles address, login and options first, runs the peer
 * through the caller's function, and then reads from the outlet what became of each job. Errors
 * and notes go to standard error, job ids to standard output. With waiting asked for, the jobs
 * taken are handed to WaitForSentJobs, and the exit status combines the run, the deliveries and
 * the wait.
 */
#include "HylafaxSend.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include <delivery/ServerOutlet.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "Commands.h"
#include "ProtocolTrace.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

// A word of a command line as a POSIX shell reads it back.
std::string ShellWord(const std::string& word) {
  // Anything outside this list gets quoted, and so does an empty word, which would otherwise
  // vanish from the line.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_./:@%+,=-") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot appear inside single quotes, so it closes them, adds an escaped quote
  // and reopens them: it's becomes 'it'\''s'.
  for (const char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// The command that removes the jobs a failed run left on the server.
std::string CancelLine(const hylafax::ServerAddress& address, const HylafaxOptions& options,
                       const std::vector<std::string>& ids) {
  std::string line = "faxbridge cancel --hylafax " + ShellWord(address.ToString());
  if (!options.user.empty()) line += " --user " + ShellWord(options.user);
  // Only the file's path is printed, never the password.
  if (!options.passwordFile.empty()) line += " --password-file " + ShellWord(options.passwordFile);
  for (const std::string& id : ids) line += " " + ShellWord(id);
  return line;
}

}  // namespace

void AddSendHylafaxOptions(CLI::App& send, HylafaxOptions& options) {
  AddHylafaxOptions(send, options,
                    "Hand the job to the HylaFAX server on HOST (port 4559 unless given) instead "
                    "of WinFax, through the embedded winfaxsim");
}

void AddVerboseAndJsonOptions(CLI::App& command, HylafaxOptions& options) {
  AddVerboseOption(command, options);
  // needs() looks the option up by name, so --hylafax must already be on the command when this is
  // called.
  command
      .add_flag("--json", options.json,
                "With --hylafax: one JSON object a recipient, its number and job id")
      ->needs("--hylafax");
}

void AddReplaceUnprintableOption(CLI::App& command, HylafaxOptions& options) {
  command
      .add_flag("--replace-unprintable", options.replaceUnprintable,
                "With --hylafax: send a character of a text attachment that the page cannot show "
                "as '?' (and say how many) instead of refusing the job")
      ->needs("--hylafax");
}

int SendToHylafax(const HylafaxOptions& given, PeerOptions peer,
                  const std::function<int(const PeerOptions&)>& run) {
  if (peer.embedded == false)
    throw UsageError("--hylafax: the job is queued through the embedded winfaxsim, not --dde");
  // A copy, so that the defaults filled in next also reach the CancelLine hint while the caller's
  // options stay as given.
  HylafaxOptions options = given;
  FillServerDefaults("--hylafax", options.server, options.user);
  const hylafax::ServerAddress address = HylafaxAddress(options);
  const hylafax::Login login = HylafaxLogin(options);
  if (options.wait.wait) WaitTimeout(options.wait);  // refused before anything is sent
  delivery::DeliveryOptions deliveryOptions;
  deliveryOptions.Client = TracedClientOptions(options.verbose);
  deliveryOptions.Text.ReplaceUnprintable = options.replaceUnprintable;
  // Peer and outlet get the same text settings, so both treat unprintable characters alike.
  peer.attachmentText = deliveryOptions.Text;
  deliveryOptions.JobSettings = options.jobSettings;
  // Declared before the run and read after it: the handler reports into this outlet, which must
  // live through both.
  delivery::ServerOutlet outlet(address, login, deliveryOptions);
  peer.embedded = true;
  peer.jobHandler = outlet.Handler();

  const int status = run(peer);
  // No outcome means no job reached the handler, so a run that ended well still counts as failed;
  // a failure status is kept.
  if (outlet.Outcomes().empty()) return status == kExitDone ? kExitStepFailed : status;
  int result = status;
  std::vector<SentJob> taken;
  for (const auto& outcome : outlet.Outcomes()) {
    if (!outcome.Error.empty()) {
      std::fprintf(stderr, "faxbridge: %s\n", outcome.Error.c_str());
      if (!outcome.Leftover.empty())
        std::fprintf(stderr, "faxbridge: to remove them: %s\n",
                     CancelLine(address, options, outcome.Leftover).c_str());
      result = kExitStepFailed;
      // Jobs of a failed outcome are neither listed nor waited for; the loop goes on to the next
      // outcome.
      continue;
    }
    // The count is taken from the first job alone, so an attachment sent to several recipients is
    // reported once.
    if (const std::size_t replaced = outcome.Jobs.empty() ? 0 : outcome.Jobs.front().Replaced)
      std::fprintf(stderr,
                   "faxbridge: the attachment: %s character%s the page cannot show sent as '?'\n",
                   std::to_string(replaced).c_str(), replaced == 1 ? "" : "s");
    for (const auto& job : outcome.Jobs) {
      if (!job.PassedTimeNote.empty())
        std::fprintf(stderr, "faxbridge: %s\n", job.PassedTimeNote.c_str());
      if (!job.Note.empty()) std::fprintf(stderr, "faxbridge: %s\n", job.Note.c_str());
      // Recorded before the JSON shortcut below, as the wait needs every job taken.
      taken.push_back({job.FaxNumber, job.JobId});
      if (options.json && options.wait.wait) continue;  // the result's object comes instead
      if (options.json)
        std::cout << nlohmann::ordered_json{{"number", Cp1252ToUtf8(job.FaxNumber)},
                                            {"job_id", job.JobId}}
                         .dump()
                  << '\n';
      else
        std::cout << job.FaxNumber << ": job " << job.JobId << '\n';
    }
  }
  // Flushing brings a write error, such as a full disk, into the stream's state before it is
  // tested.
  std::cout.flush();
  if (!std::cout) {
    std::fprintf(stderr, "faxbridge: cannot write to standard output\n");
    return kExitStepFailed;
  }
  if (options.wait.wait && !taken.empty()) {
    const int waited =
        WaitForSentJobs(address, login, deliveryOptions.Client, taken, options.wait, options.json);
    // A wait that ends well does not hide an earlier failure; one that does not replaces the
    // status.
    if (waited != kExitDone) result = waited;
  }
  return result;
}

}  // namespace faxbridge_cli
