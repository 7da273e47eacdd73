#include <winfax/Service.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

#include <vcl/SysUtils.h>
#include <winfax/WireText.h>

namespace winfax {

namespace {
// DDE names compare without regard to case.
bool SameName(const std::string& a, const char* b) {
  return vcl::LowerCase(a) == vcl::LowerCase(b);
}
constexpr const char* kRefusedPokeReason = "a poke was refused";

// An observer's failure is its owner's: the job's outcome stands.
template <typename Observer, typename... Args>
void Tell(const Observer& observer, const Args&... args) {
  if (!observer) return;
  try {
    observer(args...);
  } catch (const std::exception&) {
  }
}
}  // namespace

Service::Service(std::ostream& transcript, std::filesystem::path outbox)
    : transcript_(transcript), outbox_(std::move(outbox)) {}

Service::~Service() {
  for (const auto& [conv, c] : conversations_)
    if (c.held) Outbox::Abandon(*c.held);
}

bool Service::Connect(ConvId conv, ClientId client, const std::string& service,
                      const std::string& topic) {
  bool accepted = SameName(service, kService) && !conversations_.contains(conv);
  Topic kind = Topic::Transmit;
  if (SameName(topic, kTransmitTopic)) {
    kind = Topic::Transmit;
  } else if (SameName(topic, kControlTopic)) {
    kind = Topic::Control;
  } else {
    accepted = false;
  }
  if (accepted && hook_ != nullptr && hook_->RefuseConnect(topic)) accepted = false;
  if (accepted) conversations_.emplace(conv, Conversation{client, kind, {}, {}, {}, false, {}});
  transcript_.Connect(conv, service, topic, accepted);
  return accepted;
}

// DiscardReason matches conversations by client, so a front end that connects before it knows the
// client has to call this before the TRANSMIT conversation ends.
void Service::SetClient(ConvId conv, ClientId client) {
  const auto it = conversations_.find(conv);
  if (it != conversations_.end()) it->second.client = client;
}

bool Service::Poke(ConvId conv, const std::string& item, const std::string& text) {
  ++pokes_;
  const auto it = conversations_.find(conv);
  std::optional<Command> command;
  if (it != conversations_.end() && it->second.topic == Topic::Transmit &&
      SameName(item, kSendFaxItem))
    command = ParseCommand(text);
  bool accepted = command.has_value() && !(hook_ != nullptr && hook_->RefusePoke(pokes_));
  if (accepted) {
    // Answered as its syntax says; a fault in the job's structure shows when the job ends.
    Conversation& c = it->second;
    const std::string fault = c.structure.Admit(*command);
    if (c.fault.empty()) c.fault = fault;
    const bool settingsWhole = std::holds_alternative<ShowSendScreenCommand>(*command);
    c.job.Apply(text, std::move(*command));
    // From its last setting on, a sound job is checked and stored before the poke is answered.
    if (c.fault.empty() && (settingsWhole || c.held)) {
      if (settingsWhole) c.fault = CheckJob(c);
      if (c.fault.empty()) c.fault = StoreBeforeAnswering(c);
      accepted = c.fault.empty();
    }
  } else {
    MarkPokeRefused(conv);
  }
  transcript_.Poke(conv, item, text, accepted);
  return accepted;
}

// Bytes that are no proper wire text never reach Poke, so they are counted and marked here; the
// others are counted in Poke. Either way a poke counts once.
bool Service::PokeWireText(ConvId conv, const std::string& item, const std::string& bytes) {
  const WireText wire = ReadWireText(bytes);
  if (wire.WellFormed()) return Poke(conv, item, wire.text);
  ++pokes_;
  MarkPokeRefused(conv);
  transcript_.Poke(conv, item, bytes, false, wire.fault);
  return false;
}

std::string Service::CheckJob(Conversation& c) {
  if (!check_) return {};
  std::string reason;
  try {
    reason = check_(c.job);
  } catch (const std::exception& e) {
    reason = e.what();
  }
  c.checked = reason.empty();
  return reason;
}

void Service::DropChecked(const Conversation& ended) {
  if (!ended.checked || !dropped_) return;
  try {
    dropped_(ended.job);
  } catch (const std::exception&) {
    // Only what was kept for the job is left behind.
  }
}

std::string Service::StoreBeforeAnswering(Conversation& c) {
  if (!store_before_answering_ || handler_) return {};
  try {
    if (c.held)
      Outbox::Rehold(*c.held, c.job);
    else
      c.held = outbox_.Hold(c.job);
  } catch (const std::exception& e) {
    return std::string("the outbox cannot keep the job: ") + e.what();
  }
  return {};
}

void Service::NotTaken(ConvId conv, const Conversation& ended, const std::string& reason,
                       NotTakenAs as) {
  if (ended.held) Outbox::Abandon(*ended.held);
  DropChecked(ended);
  if (as != NotTakenAs::Discarded) {
    transcript_.JobFailed(conv, reason);
    if (as == NotTakenAs::OutboxFailed) Tell(failed_observer_, conv, reason);
  } else {
    transcript_.JobDiscarded(conv, reason);
    Tell(discarded_, conv, reason);
  }
}

// One refused poke spoils the whole job, even if the pokes after it are accepted. A mark on a
// CONTROL conversation has no effect, since Disconnect returns before it reads the fault.
void Service::MarkPokeRefused(ConvId conv) {
  const auto it = conversations_.find(conv);
  if (it != conversations_.end() && it->second.fault.empty()) it->second.fault = kRefusedPokeReason;
}

bool Service::Execute(ConvId conv, const std::string& command) {
  const std::optional<bool> accepted = ExecuteOrLater(conv, command);
  if (accepted) return *accepted;
  // This front end cannot hold its client for a decision made later.
  MacroDecided(conv, command, false);
  return false;
}

std::optional<bool> Service::ExecuteOrLater(ConvId conv, const std::string& command) {
  const auto it = conversations_.find(conv);
  bool accepted = it != conversations_.end() && it->second.topic == Topic::Control &&
                  command == kReceiveFaxNowMacro;
  if (accepted && macro_handler_) {
    MacroAnswer answer = MacroAnswer::Refused;
    try {
      answer = macro_handler_(conv, command);
    } catch (const std::exception&) {
      answer = MacroAnswer::Refused;
    }
    if (answer == MacroAnswer::Later) return std::nullopt;
    accepted = answer == MacroAnswer::Accepted;
  } else if (accepted) {
    accepted = !(hook_ != nullptr && hook_->RefuseMacro());
  }
  transcript_.Execute(conv, command, accepted);
  return accepted;
}

void Service::MacroDecided(ConvId conv, const std::string& macro, bool accepted) {
  transcript_.Execute(conv, macro, accepted);
}

bool Service::ExecuteWireText(ConvId conv, const std::string& bytes) {
  const WireText wire = ReadWireText(bytes);
  if (wire.WellFormed()) return Execute(conv, wire.text);
  transcript_.Execute(conv, bytes, false, wire.fault);
  return false;
}

std::optional<bool> Service::ExecuteWireTextOrLater(ConvId conv, const std::string& bytes) {
  const WireText wire = ReadWireText(bytes);
  if (wire.WellFormed()) return ExecuteOrLater(conv, wire.text);
  transcript_.Execute(conv, bytes, false, wire.fault);
  return false;
}

void Service::Disconnect(ConvId conv) {
  const auto it = conversations_.find(conv);
  transcript_.Disconnect(conv);
  if (it == conversations_.end()) return;
  const Conversation ended = std::move(it->second);
  conversations_.erase(it);
  if (ended.topic != Topic::Transmit) return;

  const std::string reason = DiscardReason(ended);
  if (!reason.empty()) {
    NotTaken(conv, ended, reason, NotTakenAs::Discarded);
    return;
  }
  // Called from a destructor or a DDEML callback: a job that cannot be handed over is recorded
  // (and told), never thrown.
  if (handler_) {
    std::string to;
    try {
      to = handler_(ended.job);
    } catch (const std::exception& e) {
      NotTaken(conv, ended, e.what(), NotTakenAs::HandlerFailed);
      return;
    }
    ++handed_over_;
    transcript_.JobDelivered(conv, to);
    Tell(taken_, conv, ended.job, to);
    return;
  }
  std::string file;
  try {
    file = ended.held ? outbox_.Place(*ended.held) : outbox_.Write(ended.job);
  } catch (const std::exception& e) {
    ++failed_;
    NotTaken(conv, ended, e.what(), NotTakenAs::OutboxFailed);
    return;
  }
  ++handed_over_;
  transcript_.JobHandedOver(conv, file);
  Tell(taken_, conv, ended.job, file);
}

// Why an ended TRANSMIT conversation's job is not handed over, in this order: the first fault
// met while it was poked, what it lacks, no CONTROL conversation; empty when it is handed over.
std::string Service::DiscardReason(const Conversation& ended) const {
  if (!ended.fault.empty()) return ended.fault;
  std::string missing = ended.structure.Missing();
  if (!missing.empty()) return missing;
  if (!ControlOpenFor(ended.client)) return "no CONTROL conversation open";
  return {};
}

// Another client's CONTROL conversation does not help: a job from client 7 needs one opened by
// client 7.
bool Service::ControlOpenFor(ClientId client) const {
  return std::any_of(conversations_.begin(), conversations_.end(), [&](const auto& entry) {
    return entry.second.topic == Topic::Control && entry.second.client == client;
  });
}

}  // namespace winfax
