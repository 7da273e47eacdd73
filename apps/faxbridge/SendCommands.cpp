// send, send --job, receive and review: thin hosts of the component.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include <faxbridge/OvWinFax.h>
#include <hylafax/Document.h>
#include <vcl/Dialogs.h>

#include "CodePage1252.h"
#include "Commands.h"
#include "ConsoleBoxes.h"
#include "DateToSend.h"
#include "JobFile.h"
#include "PokeProgress.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

using faxbridge::TovWinFax;

// SendFax with the progress line; the exit status.
int Send(TovWinFax& fax, const ConsoleBoxes& boxes) {
  // A number in FaxNo counts as one more recipient beside the list.
  const int recipients = fax.Recipients().Count() + (fax.FaxNo().empty() ? 0 : 1);
  PokeProgress progress(recipients, fax.PokeCount());
  // SendFax returns true when it failed.
  const bool failed = fax.SendFax();
  // A box that was shown makes the run fail as well, even when SendFax reported no failure.
  return failed || boxes.Shown() > 0 ? kExitStepFailed : kExitDone;
}

// UsageError naming the option, the file and the place of a character of a text attachment that
// the page cannot show (or of bytes that break the text's encoding).
void CheckAttachmentText(const std::string& option, const std::string& given,
                         const std::filesystem::path& file, const hylafax::TextOptions& options) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;  // what cannot be opened is named where it is read for sending
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw UsageError(option + ": cannot read \"" + given + "\"");
  if (bytes.empty() || hylafax::SniffFormat(bytes)) return;
  try {
    hylafax::PageTextOf(given, bytes, options);
  } catch (const hylafax::DocumentError& e) {
    throw UsageError(
        option + ": " + e.what() +
        (options.ReplaceUnprintable ? "" : " (--replace-unprintable sends it as '?')"));
  }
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
  // Off Windows the value is taken as UTF-8 and must fit code page 1252. The position of a
  // character that does not is counted from 0, hence the 1 added for the message.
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
  SendStep* file = nullptr;  // the last one given is sent
  for (SendStep& step : steps)
    if (step.field->readable) file = &step;
  if (file && !file->value.empty()) {
    if (const auto fault = UnreadableFile(file->value))
      throw UsageError(std::string(file->field->option) + ": cannot read \"" + file->value +
                       "\": " + *fault);
    // Handed over by the absolute name of the file checked here: the peer may work in another
    // folder.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file->value, error);
    if (error)
      throw UsageError(std::string(file->field->option) + ": \"" + file->value +
                       "\": " + error.message());
    if (peerOptions.attachmentText)
      CheckAttachmentText(file->field->option, file->value, absolute, *peerOptions.attachmentText);
    file->value = absolute.string();
  }
  for (SendStep& step : steps) {
    const JobField& field = *step.field;
    if (field.type == FieldType::Text || field.type == FieldType::Lines)
      step.value = OptionText(field.option, step.value);
    if (field.key == std::string_view("date_to_send"))
      if (const auto fault = DateToSendFault(step.value))
        throw UsageError(std::string(field.option) + ": " + *fault);
    if (field.type == FieldType::Mode && vcl::LowerCase(step.value) != "fax" &&
        vcl::LowerCase(step.value) != "bft")
      throw UsageError(std::string(field.option) + ": expected fax or bft, not \"" + step.value +
                       "\"");
  }

  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  TovWinFax fax(nullptr);
  if (!QueueJob(fax, steps, false)) return kExitStepFailed;
  return Finished(Send(fax, boxes), peer);
}

int RunSendJob(const std::string& jobFile, Job&& job, const PeerOptions& peerOptions) {
  if (peerOptions.attachmentText)
    for (const SendStep& step : job)
      if (step.field->readable && !step.value.empty())
        CheckAttachmentText(jobFile + ": " + step.field->key, step.value, step.value,
                            *peerOptions.attachmentText);
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  TovWinFax fax(nullptr);
  if (!QueueJob(fax, job, true)) return kExitStepFailed;
  // Queued: its steps are not needed while the job is sent.
  Job().swap(job);
  return Finished(Send(fax, boxes), peer);
}

int RunReceive(const PeerOptions& peerOptions) {
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  Peer peer(peerOptions);
  {
    // Lives in a block of its own, so that it is gone before Finished checks the peer.
    TovWinFax fax(nullptr);
    fax.ReceiveFaxNow();
  }
  return Finished(boxes.Shown() > 0 ? kExitStepFailed : kExitDone, peer);
}

int RunReview(const std::string& jobFile) {
  const Job job = ReadJobFile(jobFile);
  ConsoleBoxes boxes;
  // No Peer follows, since a review holds no conversation: the job is queued and shown, not sent.
  vcl::TDialogServiceScope boxesScope(boxes);
  TovWinFax fax(nullptr);
  if (!QueueJob(fax, job, true)) return kExitStepFailed;
  fax.ShowRecipientList();
  // Flushed at once, so that a write error shows in the state of the stream tested below.
  std::cout << JobText(fax) << std::flush;
  if (!std::cout)
    throw std::runtime_error(std::string("cannot write the job to standard output: ") +
                             std::strerror(errno));
  return kExitDone;
}

}  // namespace faxbridge_cli
