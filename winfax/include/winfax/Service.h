// WinFax's DDE protocol, independent of the transport that carries it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <winfax/Conversation.h>
#include <winfax/Job.h>
#include <winfax/Outbox.h>

namespace winfax {

class JobStructure;
class Transcript;

// Which client a conversation belongs to: the jobs of one client need its CONTROL conversation.
using ClientId = std::uint64_t;

// The DDE names WinFax answers: its service, its two topics and the item jobs are poked into.
inline constexpr const char* kService = "FAXMNG32";
inline constexpr const char* kTransmitTopic = "TRANSMIT";
inline constexpr const char* kControlTopic = "CONTROL";
inline constexpr const char* kSendFaxItem = "sendfax";

// Faults the server can be told to make, for the test stand-in (winfaxsim).
struct Faults {
  std::string refuseConnectTopic;  // refuse every connect on this topic; empty: none
  unsigned refusePoke = 0;         // refuse the Nth poke received (from 1); 0: none
  bool refuseMacro = false;        // refuse "ReceiveFaxNow"
  // Slow and fatal faults, made by the DDEML front end:
  unsigned answerDelayMs = 0;   // answer each poke and execute only after this long
  unsigned exitAfterPokes = 0;  // answer this many pokes, then exit abruptly at the next; 0: never
};

// Takes a handed-over job in place of the outbox and returns where it went, for the transcript.
// What it throws fails the job: the transcript records the reason, and reporting it is left to
// the handler's owner.
using JobHandler = std::function<std::string(const FaxJob&)>;

// Looks at a job once its settings are whole (at its showsendscreen poke), before that poke is
// answered, and may change the job (where its documents are kept). A reason it returns refuses
// the poke, and the job is discarded with it; so does what it throws. Empty: the job goes on.
using JobCheck = std::function<std::string(FaxJob& job)>;

// Told of a job that passed its check and was then not handed over (discarded, or failed by the
// job handler), so that what the check kept for it can go.
using CheckedJobDropped = std::function<void(const FaxJob& job)>;

// What a macro handler makes of a macro: accepted, refused, or decided later (the handler's owner
// then gives the outcome with Service::MacroDecided, through a front end that can hold the
// client meanwhile).
enum class MacroAnswer : std::uint8_t { Refused, Accepted, Later };

// Decides a macro executed on a CONTROL conversation ("ReceiveFaxNow") in place of the core.
// What it throws refuses it.
using MacroHandler = std::function<MacroAnswer(ConvId conv, const std::string& macro)>;

// The protocol core: answers conversations as WinFax does, writes each event to the
// transcript and each job handed over to the outbox, and makes the faults it is told to.
class Service {
 public:
  // Writes the transcript (JSON Lines) to transcript and the jobs handed over into outbox.
  Service(std::ostream& transcript, std::filesystem::path outbox, Faults faults = {});
  // Flushes the transcript; a conversation still open is left as it is.
  ~Service();
  // A core writes to one transcript and one outbox: it is never copied.
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // A client asks for a conversation on service and topic; true when it is accepted.
  bool Connect(ConvId conv, ClientId client, const std::string& service, const std::string& topic);
  // Names the client of a conversation accepted before its client was known.
  void SetClient(ConvId conv, ClientId client);
  // A poke into item of the conversation; true when accepted.
  bool Poke(ConvId conv, const std::string& item, const std::string& text);
  // A command executed on the conversation; true when accepted.
  bool Execute(ConvId conv, const std::string& command);
  // The same for data as DDE carries it, the text and exactly one terminating zero; data of
  // another form is refused and recorded with its fault.
  bool PokeWireText(ConvId conv, const std::string& item, const std::string& bytes);
  // The same for an execute. A macro its handler decides later is refused here.
  bool ExecuteWireText(ConvId conv, const std::string& bytes);
  // The same, for a front end that can hold the client: nullopt when the macro handler decides
  // later; MacroDecided then gives the outcome.
  std::optional<bool> ExecuteWireTextOrLater(ConvId conv, const std::string& bytes);
  // The outcome of a macro decided later, recorded in the transcript.
  void MacroDecided(ConvId conv, const std::string& macro, bool accepted);
  // Ends a conversation. A TRANSMIT conversation hands its job over when every poke on it was
  // accepted, the job has the structure that faxbridge gives it, and a CONTROL conversation of
  // the same client is open; otherwise the job is discarded with the first reason met. A job
  // that cannot be written to the outbox fails: it is recorded with the reason and reported on
  // standard error, and nothing is thrown.
  void Disconnect(ConvId conv);
  // Hands jobs to `handler` instead of the outbox from now on; an empty handler restores the
  // outbox.
  void SetJobHandler(JobHandler handler) { handler_ = std::move(handler); }
  // Has `check` look at each job whose settings are whole, and `dropped` told of each such job
  // not handed over, from now on; empty ones restore the core's own way (no check).
  void SetJobCheck(JobCheck check, CheckedJobDropped dropped = {}) {
    check_ = std::move(check);
    dropped_ = std::move(dropped);
  }
  // Has `handler` decide each "ReceiveFaxNow" from now on (the faults no longer do); an empty
  // handler restores the core's own answer.
  void SetMacroHandler(MacroHandler handler) { macro_handler_ = std::move(handler); }

  // Jobs handed over, pokes received, the faults made, the conversations open, the outbox.
  unsigned JobsHandedOver() const { return handed_over_; }
  // Jobs to hand over that could not be written to the outbox.
  unsigned JobsFailed() const { return failed_; }
  unsigned PokesReceived() const { return pokes_; }
  const Faults& ActiveFaults() const { return faults_; }
  size_t OpenConversations() const { return conversations_.size(); }
  const Outbox& JobOutbox() const { return outbox_; }

 private:
  enum class Topic : std::uint8_t { Transmit, Control };
  struct Conversation {
    ClientId client;
    Topic topic;
    FaxJob job;
    std::unique_ptr<JobStructure> structure;
    std::string fault;     // the first fault met in the job; empty while none
    bool checked = false;  // the job check passed it
  };

  // The job check's reason to refuse the job; empty when there is none or it passes.
  std::string CheckJob(Conversation& c);
  // Tells the job check's owner of a job it passed that is not handed over.
  void DropChecked(const Conversation& ended);

  void MarkPokeRefused(ConvId conv);
  // nullopt: decided later.
  std::optional<bool> ExecuteOrLater(ConvId conv, const std::string& command);
  std::string DiscardReason(const Conversation& ended) const;
  bool ControlOpenFor(ClientId client) const;

  std::unique_ptr<Transcript> transcript_;
  Outbox outbox_;
  Faults faults_;
  JobHandler handler_;
  MacroHandler macro_handler_;
  JobCheck check_;
  CheckedJobDropped dropped_;
  std::map<ConvId, Conversation> conversations_;
  unsigned pokes_ = 0;
  unsigned handed_over_ = 0;
  unsigned failed_ = 0;
};

}  // namespace winfax
