// A WinFax job, as winfaxsim's protocol core assembles it from the commands poked, translated
// into HylaFAX jobs: one per recipient, sharing the attachment.
//
//   fax number            DIALSTRING, as given
//   attention             TOUSER
//   company               TOCOMPANY
//   subject               REGARDING
//   billing code          JOBINFO
//   keywords              no parameter: shown on the cover page
//   time and date to send SENDTIME, converted from the sender's local time to UTC; none (now)
//                         when it has passed
//   resolution HIGH/LOW   VRES 196 / 98
//   attachment            a document: PostScript, PDF and TIFF as they are, plain text laid out
//   cover page (+ text)   a cover page we render, sent before the attachment
//   cover page only       the cover page alone
//   BFT mode              an ordinary fax of the same documents, with a note
//   show send screen      nothing
//   the server's settings PAGEWIDTH, PAGELENGTH, LASTTIME, MAXTRIES, MAXDIALS, SCHEDPRI, NOTIFY,
//                         NOTIFYADDR (ServerJobSettings, from outside the job); our text and
//                         cover pages are laid out on its paper (US Letter unless given)
#pragma once

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <hylafax/Client.h>
#include <hylafax/Document.h>
#include <winfax/Job.h>

namespace delivery {

// A job that cannot be sent as it is; nothing was made on a server. The message names the
// recipient or the file and what is wrong with it.
class TranslationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One recipient's server job.
struct RecipientJob {
  std::string FaxNumber;                       // as given, for messages and the output
  std::vector<hylafax::Parameter> Parameters;  // in the order they are set
  std::optional<hylafax::CoverPage> Cover;     // rendered and sent before the attachment
  bool WithAttachment = false;                 // the shared attachment follows the cover
  std::string Note;  // what the recipient gets other than asked (BFT); empty when nothing
  // "FAXNO: the time to send 18:30 has passed; sent now" when it has; empty otherwise.
  std::string PassedTimeNote{};
};

// A job's documents and its recipients' server jobs.
struct Translation {
  std::optional<hylafax::Document> Attachment;  // uploaded once, sent to every recipient
  std::vector<RecipientJob> Jobs;               // in the order of the records
};

// The paper the server images the job on.
enum class PageSize { Letter, A4, Legal };

// The server's settings of every recipient's job; unset: the server's own default.
struct ServerJobSettings {
  std::optional<PageSize> Page;         // PAGEWIDTH and PAGELENGTH, in millimetres
  std::optional<int> KillAfterMinutes;  // LASTTIME, counted from the time to send; else 3 hours
  std::optional<int> MaxTries;          // MAXTRIES
  std::optional<int> MaxDials;          // MAXDIALS
  std::optional<int> Priority;          // SCHEDPRI, 0 (first) to 255
  std::optional<std::string> Notify;    // NOTIFY: "NONE", "DONE" or "DONE+REQUEUE"
  std::optional<std::string> NotifyAddress;  // NOTIFYADDR
};

// What the translation takes from outside the job.
struct TranslationOptions {
  std::string Sender;                    // the cover page's "From"
  std::time_t Now = std::time(nullptr);  // "today" for a time without a date and the cover's date
  hylafax::TextOptions Text{};           // how a text attachment's unshowable characters go
  ServerJobSettings Settings{};          // the same for every recipient
};

// The paper's width and length in whole millimetres, as the server's page size table gives them.
std::pair<int, int> PageMillimetres(PageSize page);
// LASTTIME's value (DDHHMM) of a kill time that many minutes after the time to send.
std::string KillTimeParameter(int minutes);

// TranslationError when the job has nothing to send (no attachment, no cover page, not cover
// page only; or no recipient), when the attachment is missing, unreadable or of another kind, or
// when a recipient has no fax number, a time or date that does not parse or lies more than a
// year ahead, or a value holding a line end. A time to send that has passed goes now. Reads the
// attachment's file unless the job is cover page only.
Translation Translate(const winfax::FaxJob& job, const TranslationOptions& options = {});

}  // namespace delivery
