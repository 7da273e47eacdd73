// WinFax's DDE protocol, independent of the transport that carries it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <winfax/AnswerHook.h>
#include <winfax/Job.h>
#include <winfax/JobStructure.h>
#include <winfax/Outbox.h>
#include <winfax/Transcript.h>

namespace winfax {

// Which client a conversation belongs to: the jobs of one client need its CONTROL conversation.
using ClientId = std::uint64_t;

// The DDE names WinFax answers: its service, its two topics and the item jobs are poked into.
inline constexpr const char* kService = "FAXMNG32";
inline constexpr const char* kTransmitTopic = "TRANSMIT";
inline constexpr const char* kControlTopic = "CONTROL";
inline constexpr const char* kSendFaxItem = "sendfax";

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

// Told of a job taken: the conversation, the job and where it went (its file in the outbox, or
// the job handler's words).
using JobTaken = std::function<void(ConvId conv, const FaxJob& job, const std::string& where)>;

// Told of a job not taken: the conversation and the reason, as the transcript records it.
using JobNotTaken = std::function<void(ConvId conv, const std::string& reason)>;

// What a macro handler makes of a macro: accepted, refused, or decided later (the handler's owner
// then gives the outcome with Service::MacroDecided, through a front end that can hold the
// client meanwhile).
enum class MacroAnswer : std::uint8_t { Refused, Accepted, Later };

// Decides a macro executed on a CONTROL conversation ("ReceiveFaxNow") in place of the core.
// What it throws refuses it.
using MacroHandler = std::function<MacroAnswer(ConvId conv, const std::string& macro)>;

// The protocol core: answers conversations as WinFax does, writes each event to the
// transcript and each job handed over to the outbox, and tells its owner what became of each job.
class Service {
 public:
  // Writes the transcript (JSON Lines) to transcript and the jobs handed over into outbox.
  Service(std::ostream& transcript, std::filesystem::path outbox);
  // Removes what is held for the jobs of conversations still open: none of them was taken.
  ~Service();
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
  // that cannot be written to the outbox fails: it is recorded with the reason and told to the
  // observer of failed jobs, and nothing is thrown.
  void Disconnect(ConvId conv);
  // A transport front end has received a poke or an execute and is about to hand it on: told to
  // the answer hook, if one is installed.
  void Arriving(Arrival what) {
    if (hook_ != nullptr) hook_->Arriving(what, pokes_);
  }
  // Hands jobs to `handler` instead of the outbox from now on; an empty handler restores the
  // outbox.
  void SetJobHandler(JobHandler handler) { handler_ = std::move(handler); }
  // Has `check` look at each job whose settings are whole, and `dropped` told of each such job
  // not handed over, from now on; empty ones restore the core's own way (no check).
  void SetJobCheck(JobCheck check, CheckedJobDropped dropped = {}) {
    check_ = std::move(check);
    dropped_ = std::move(dropped);
  }
  // Has `handler` decide each "ReceiveFaxNow" from now on (the answer hook no longer does); an
  // empty handler restores the core's own answer.
  void SetMacroHandler(MacroHandler handler) { macro_handler_ = std::move(handler); }
  // Has the outbox store each job before the host is told it was accepted, from now on: when its
  // settings are whole (after the job check), before that poke is answered, and again at each
  // later poke that changes it (SendFaxUI); a job the outbox cannot keep refuses that poke and
  // is discarded. The conversation's end then only puts the stored job in place. Without it (the
  // default) a job is written when its conversation ends, too late to tell its host of a failure.
  // A job handler, when set, takes the jobs instead, as before.
  void SetStoreBeforeAnswering(bool on) { store_before_answering_ = on; }
  // Tells `taken` of each job taken, `discarded` of each job discarded and `failed` of each job
  // that could not be written to the outbox, from now on (a job its handler failed is reported by
  // the handler's owner); empty ones tell nobody. What they throw is passed over.
  void SetJobObservers(JobTaken taken, JobNotTaken discarded, JobNotTaken failed) {
    taken_ = std::move(taken);
    discarded_ = std::move(discarded);
    failed_observer_ = std::move(failed);
  }
  // Has `hook` change the answers from now on (it must outlive the service); nullptr: none.
  void SetAnswerHook(AnswerHook* hook) { hook_ = hook; }

  // Jobs handed over, pokes received, the conversations open, the outbox.
  unsigned JobsHandedOver() const { return handed_over_; }
  // Jobs to hand over that could not be written to the outbox.
  unsigned JobsFailed() const { return failed_; }
  unsigned PokesReceived() const { return pokes_; }
  size_t OpenConversations() const { return conversations_.size(); }
  const Outbox& JobOutbox() const { return outbox_; }

 private:
  enum class Topic : std::uint8_t { Transmit, Control };
  struct Conversation {
    ClientId client;
    Topic topic;
    FaxJob job;
    JobStructure structure;
    std::string fault;            // the first fault met in the job; empty while none
    bool checked = false;         // the job check passed it
    std::optional<HeldJob> held;  // the job as the outbox stores it, before it is placed
  };

  // The job check's reason to refuse the job; empty when there is none or it passes.
  std::string CheckJob(Conversation& c);
  // Tells the job check's owner of a job it passed that is not handed over.
  void DropChecked(const Conversation& ended);
  // Stores the job as it is now, before its poke is answered; the reason when it cannot be.
  std::string StoreBeforeAnswering(Conversation& c);
  // A job not taken: recorded, what was held or kept for it let go, its observer told (a job its
  // handler failed is the handler owner's to report).
  enum class NotTakenAs : std::uint8_t { Discarded, HandlerFailed, OutboxFailed };
  void NotTaken(ConvId conv, const Conversation& ended, const std::string& reason, NotTakenAs as);

  void MarkPokeRefused(ConvId conv);
  // nullopt: decided later.
  std::optional<bool> ExecuteOrLater(ConvId conv, const std::string& command);
  std::string DiscardReason(const Conversation& ended) const;
  bool ControlOpenFor(ClientId client) const;

  Transcript transcript_;
  Outbox outbox_;
  AnswerHook* hook_ = nullptr;
  bool store_before_answering_ = false;
  JobTaken taken_;
  JobNotTaken discarded_;
  JobNotTaken failed_observer_;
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
