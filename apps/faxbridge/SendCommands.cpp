// send, send --job, receive and review: thin hosts of the component.
#include <iostream>
#include <map>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>
#include <winfaxsim/Command.h>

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

// SendFax with the progress line; the exit status.
int Send(TovWinFax& fax, const ConsoleBoxes& boxes) {
  const int recipients = fax.Recipients().Count() + (fax.FaxNo().empty() ? 0 : 1);
  PokeProgress progress(recipients, fax.PokeCount());
  const bool failed = fax.SendFax();
  return failed || boxes.Shown() > 0 ? kExitStepFailed : kExitDone;
}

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
  // Every value is converted, and the attachment checked, before anything is set.
  std::vector<SendStep> steps = given;
  std::string attachment;  // the last one given is sent
  for (const SendStep& step : given)
    if (step.option == "--attachment") attachment = step.value;
  if (!attachment.empty())
    if (const auto fault = UnreadableFile(attachment))
      throw UsageError("--attachment: cannot read \"" + attachment + "\": " + *fault);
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
      fax.SetHighResolution(!step.value.empty());
    else if (step.option == "--show-send-screen")
      fax.SetShowSendScreen(!step.value.empty());
    else if (step.option == "--cover-page-only")
      fax.SetCoverPageOnly(!step.value.empty());
  }
  return Send(fax, boxes);
}

int RunSendJob(const std::string& jobFile, const PeerOptions& peerOptions) {
  const Job job = ReadJobFile(jobFile, true);
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  TovWinFax fax(nullptr);
  if (!QueueJob(fax, job)) return kExitStepFailed;
  return Send(fax, boxes);
}

int RunReceive(const PeerOptions& peerOptions) {
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  TovWinFax fax(nullptr);
  fax.ReceiveFaxNow();
  return boxes.Shown() > 0 ? kExitStepFailed : kExitDone;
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
    // Read back as WinFax's stand-in reads a poked record.
    const auto command = winfaxsim::ParseCommand(fax.Recipients().Strings(i));
    const auto* record = command ? std::get_if<winfaxsim::RecipientCommand>(&*command) : nullptr;
    if (!record)
      throw std::runtime_error("the queue holds a record that is not a recipient: " +
                               fax.Recipients().Strings(i));
    const auto field = [record](std::size_t n) { return record->fields[n].value_or(""); };
    job.recipients.push_back(
        JobRecipient{field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7),
                     field(8) == "BFT" ? faxbridge::TfxMode::BFT : faxbridge::TfxMode::Fax});
  }
  std::cout << JobText(job) << std::flush;
  return kExitDone;
}

}  // namespace faxbridge_cli
