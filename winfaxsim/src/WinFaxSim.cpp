/*
 * Plays the server side of the fax protocol over a map of open conversations. Pokes on a TRANSMIT
 * conversation build up its job, and closing that conversation decides whether the job goes to the
 * outbox. For that the same client must still have a CONTROL conversation open, so a client has to
 * close TRANSMIT first. Requests are recorded in the transcript whether accepted or refused.
 */
#include <winfaxsim/WinFaxSim.h>

#include <algorithm>

#include <vcl/SysUtils.h>

namespace winfaxsim {

namespace {
// DDE names compare without regard to case.
bool SameName(const std::string& a, const char* b) {
  return vcl::LowerCase(a) == vcl::LowerCase(b);
}
}  // namespace

WinFaxSim::WinFaxSim(std::ostream& transcript, std::filesystem::path outbox, Faults faults)
    : transcript_(transcript), outbox_(std::move(outbox)), faults_(std::move(faults)) {}

bool WinFaxSim::Connect(ConvId conv, ClientId client, const std::string& service,
                        const std::string& topic) {
  // An id that is already open is refused, which leaves the existing conversation and its job
  // untouched.
  bool accepted = SameName(service, kService) && !conversations_.contains(conv);
  Topic kind = Topic::Transmit;
  if (SameName(topic, kTransmitTopic)) {
    kind = Topic::Transmit;
  } else if (SameName(topic, kControlTopic)) {
    kind = Topic::Control;
  } else {
    accepted = false;
  }
  if (!faults_.refuseConnectTopic.empty() && SameName(topic, faults_.refuseConnectTopic.c_str()))
    accepted = false;
  // Only accepted conversations are stored, so later calls with a refused id find nothing.
  if (accepted) conversations_.emplace(conv, Conversation{client, kind, {}, false});
  transcript_.Connect(conv, service, topic, accepted);
  return accepted;
}

// The client must be set before the TRANSMIT conversation ends, since it is compared there; an
// unknown id is ignored.
void WinFaxSim::SetClient(ConvId conv, ClientId client) {
  const auto it = conversations_.find(conv);
  if (it != conversations_.end()) it->second.client = client;
}

bool WinFaxSim::Poke(ConvId conv, const std::string& item, const std::string& text) {
  // Counts before any check, over all conversations, so refused pokes take a number too. With
  // refusePoke at 2 the second poke overall is refused; at 0 the first poke, number 1, already
  // differs.
  ++pokes_;
  const auto it = conversations_.find(conv);
  std::optional<Command> command;
  if (it != conversations_.end() && it->second.topic == Topic::Transmit &&
      SameName(item, kSendFaxItem))
    command = ParseCommand(text);
  const bool accepted = command.has_value() && pokes_ != faults_.refusePoke;
  if (it != conversations_.end()) {
    // One refused poke spoils the whole job: later accepted pokes are still applied, but the mark
    // stays until the disconnect.
    if (accepted)
      it->second.job.Apply(*command);
    else
      it->second.refusedPoke = true;
  }
  transcript_.Poke(conv, item, text, accepted);
  return accepted;
}

bool WinFaxSim::Execute(ConvId conv, const std::string& command) {
  const auto it = conversations_.find(conv);
  // The macro must match exactly, case included, unlike service, topic and item names.
  const bool accepted = it != conversations_.end() && it->second.topic == Topic::Control &&
                        command == kReceiveFaxNowMacro && !faults_.refuseMacro;
  transcript_.Execute(conv, command, accepted);
  return accepted;
}

void WinFaxSim::Disconnect(ConvId conv) {
  const auto it = conversations_.find(conv);
  transcript_.Disconnect(conv);
  if (it == conversations_.end()) return;
  // Taken out of the map before the job is judged, so the conversation is closed even if the
  // outbox throws.
  const Conversation ended = std::move(it->second);
  conversations_.erase(it);
  if (ended.topic != Topic::Transmit) return;

  // The order decides which reason is recorded when several apply: a refused poke comes before a
  // missing CONTROL conversation, and that before a lack of recipients.
  if (ended.refusedPoke) {
    transcript_.JobDiscarded(conv, "a poke was refused");
  } else if (!ControlOpenFor(ended.client)) {
    transcript_.JobDiscarded(conv, "no CONTROL conversation open");
  } else if (ended.job.recipients.empty()) {
    transcript_.JobDiscarded(conv, "no recipients");
  } else {
    const std::string file = outbox_.Write(ended.job);
    // Counted only once the file is written; an exception from the outbox skips both the count and
    // the record.
    ++handed_over_;
    transcript_.JobHandedOver(conv, file);
  }
}

bool WinFaxSim::ControlOpenFor(ClientId client) const {
  return std::any_of(conversations_.begin(), conversations_.end(), [&](const auto& entry) {
    return entry.second.topic == Topic::Control && entry.second.client == client;
  });
}

}  // namespace winfaxsim
