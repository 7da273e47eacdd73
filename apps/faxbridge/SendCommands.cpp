// send, send --job, receive and review: thin hosts of the component.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>

#include "CodePage1252.h"
#include "Commands.h"
#include "ConsoleBoxes.h"
#include "JobFile.h"
#include "PokeProgress.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

using faxbridge::TovWinFax;
using TextSetter = void (TovWinFax::*)(const vcl::AnsiString&);

const std::map<std::string, TextSetter>& TextOptions() {
  static const std::map<std::string, TextSetter> options = {
      {"--to", &TovWinFax::SetFaxNo},
      {"--attention", &TovWinFax::SetAttention},
      {"--company", &TovWinFax::SetCompany},
      {"--time", &TovWinFax::SetTimeToSend},
      {"--date", &TovWinFax::SetDateToSend},
      {"--subject", &TovWinFax::SetSubject},
      {"--keywords", &TovWinFax::SetKeywords},
      {"--billing-code", &TovWinFax::SetBillingCode},
      {"--attachment", &TovWinFax::SetAttachment},
      {"--cover-page", &TovWinFax::SetCoverPage},
  };
  return options;
}

// The commands a send pokes: the records (with the one still pending) and the settings.
int PokeCount(const TovWinFax& fax) {
  int pokes = fax.Recipients().Count() + (fax.FaxNo().empty() ? 0 : 1) + 2;  // resolution, screen
  if (!fax.Attachment().empty()) ++pokes;
  if (!fax.CoverPage().empty()) pokes += fax.CoverPageText()->Count() > 0 ? 2 : 1;
  if (fax.CoverPageOnly()) ++pokes;
  return pokes;
}

// SendFax with the progress line; the exit status.
int Send(TovWinFax& fax, const ConsoleBoxes& boxes) {
  const int recipients = fax.Recipients().Count() + (fax.FaxNo().empty() ? 0 : 1);
  PokeProgress progress(recipients, PokeCount(fax));
  const bool failed = fax.SendFax();
  return failed || boxes.Shown() > 0 ? kExitStepFailed : kExitDone;
}

// The exit status once the peer has been checked: a transcript not written or a job not stored
// fails the run.
int Finished(int status, Peer& peer) { return peer.Finish() ? status : kExitStepFailed; }

}  // namespace

std::string OptionText(const std::string& option, const std::string& value) {
#ifdef _WIN32
  (void)option;
  return value;
#else
  const Converted converted = Utf8ToCp1252(value);
  if (converted.fault)
    throw UsageError(option + ": character " + std::to_string(converted.fault->character + 1) +
                     " of \"" + value + "\": " + converted.fault->what);
  return converted.text;
#endif
}

int RunSend(const std::vector<SendStep>& given, const PeerOptions& peerOptions) {
  // Every value is converted before anything is set.
  std::vector<SendStep> steps = given;
  for (SendStep& step : steps) {
    if (TextOptions().count(step.option) || step.option == "--cover-text")
      step.value = OptionText(step.option, step.value);
    if (step.option == "--mode" && vcl::LowerCase(step.value) != "fax" &&
        vcl::LowerCase(step.value) != "bft")
      throw UsageError("--mode: expected fax or bft, not \"" + step.value + "\"");
  }

  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  TovWinFax fax(nullptr);
  bool seenTo = false;
  for (const SendStep& step : steps) {
    if (step.option == "--to") {
      if (seenTo && !fax.AddRecipient()) return kExitStepFailed;
      seenTo = true;
    }
    if (const auto text = TextOptions().find(step.option); text != TextOptions().end())
      (fax.*(text->second))(step.value);
    else if (step.option == "--cover-text")
      fax.CoverPageText()->Add(step.value);
    else if (step.option == "--mode")
      fax.SetMode(vcl::LowerCase(step.value) == "bft" ? faxbridge::TfxMode::BFT
                                                      : faxbridge::TfxMode::Fax);
    else if (step.option == "--high-resolution")
      fax.SetHighResolution(true);
    else if (step.option == "--show-send-screen")
      fax.SetShowSendScreen(true);
    else if (step.option == "--cover-page-only")
      fax.SetCoverPageOnly(true);
  }
  return Finished(Send(fax, boxes), peer);
}

int RunSendJob(const std::string& jobFile, const PeerOptions& peerOptions) {
  const Job job = ReadJobFile(jobFile);
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  TovWinFax fax(nullptr);
  if (!QueueJob(fax, job)) return kExitStepFailed;
  return Finished(Send(fax, boxes), peer);
}

int RunReceive(const PeerOptions& peerOptions) {
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  {
    TovWinFax fax(nullptr);
    fax.ReceiveFaxNow();
  }
  return Finished(boxes.Shown() > 0 ? kExitStepFailed : kExitDone, peer);
}

int RunReview(const std::string& jobFile) {
  Job job = ReadJobFile(jobFile);
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  TovWinFax fax(nullptr);
  if (!QueueJob(fax, job)) return kExitStepFailed;
  fax.ShowRecipientList();
  job.recipients.clear();
  for (int i = 0; i < fax.Recipients().Count(); ++i) {
    JobRecipient recipient;
    if (!RecipientOfRecord(fax.Recipients().Strings(i), recipient))
      throw std::runtime_error("the queue holds a record that is not a recipient: " +
                               fax.Recipients().Strings(i));
    job.recipients.push_back(recipient);
  }
  std::cout << JobText(job) << std::flush;
  if (!std::cout)
    throw std::runtime_error(std::string("cannot write the job to standard output: ") +
                             std::strerror(errno));
  return kExitDone;
}

}  // namespace faxbridge_cli
