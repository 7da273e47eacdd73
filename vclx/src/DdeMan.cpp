/*
 * Carries a client conversation from recorded names to a channel and reports its calls to an
 * optional monitor. The transport is picked once, at construction; opening a link stores the
 * channel it returns, and pokes and executes go through that channel until it is closed.
 * Transport, monitor and timeout are process-wide settings, the first two borrowed from their
 * callers.
 */
#include <vcl/DdeMan.h>
#include <vcl/backend/DdeTransport.h>

namespace vcl {

namespace {
constinit TDdeTransport* g_dde_transport = nullptr;
constinit TDdeMonitor* g_dde_monitor = nullptr;
constinit unsigned g_dde_timeout_ms = kDefaultDdeTimeoutMs;

// A call's detail is built only when a monitor will see it.
bool Monitored() { return g_dde_monitor != nullptr; }
}  // namespace

void SetDdeTimeout(unsigned milliseconds) { g_dde_timeout_ms = milliseconds; }
unsigned DdeTimeout() { return g_dde_timeout_ms; }

void SetDdeMonitor(TDdeMonitor* monitor) { g_dde_monitor = monitor; }

void TDdeClientConv::Notify(TDdeMonitor::Call call, const AnsiString& detail, bool result) const {
  if (g_dde_monitor != nullptr) g_dde_monitor->OnCall(*this, call, detail, result);
}

void SetDdeTransport(TDdeTransport* transport) { g_dde_transport = transport; }

TDdeTransport& DdeTransport() {
  return g_dde_transport != nullptr ? *g_dde_transport : platform::DefaultDdeTransport();
}

constinit const TClassInfo TDdeClientConv::StaticClassInfo{
    "TDdeClientConv", &TComponent::StaticClassInfo, {}, NewInstanceOf<TDdeClientConv>};

// Binds the transport for life: a later SetDdeTransport does not affect this conversation, so the
// transport must outlive it.
TDdeClientConv::TDdeClientConv(TComponent* owner) : TComponent(owner), transport_(DdeTransport()) {
  Notify(TDdeMonitor::Call::Create);
}

TDdeClientConv::~TDdeClientConv() {
  // Ends the link before the report, so the monitor sees Destroy with Linked() false and gets no
  // CloseLink.
  channel_.reset();
  try {
    Notify(TDdeMonitor::Call::Destroy);
  } catch (...) {
    // A destructor has no caller to tell: a monitor's failure here is dropped.
  }
}

void TDdeClientConv::SetConnectMode(TDataMode mode) {
  connect_mode_ = mode;
  if (Monitored()) Notify(TDdeMonitor::Call::SetConnectMode, IntToStr(static_cast<int>(mode)));
}

bool TDdeClientConv::SetLink(const AnsiString& service, const AnsiString& topic) {
  service_ = service;
  topic_ = topic;
  // Reported before linking, so a monitor sees SetLink ahead of the OpenLink it may cause.
  if (Monitored()) Notify(TDdeMonitor::Call::SetLink, service + "|" + topic);
  if (connect_mode_ == TDataMode::ddeAutomatic && !Linked()) return OpenLink();
  return Linked();
}

bool TDdeClientConv::OpenLink() {
  // An open link is kept and still yields true; an empty service or topic never reaches the
  // transport.
  if (!Linked() && !service_.empty() && !topic_.empty())
    channel_ = transport_.Connect(service_, topic_);
  Notify(TDdeMonitor::Call::OpenLink, {}, Linked());
  return Linked();
}

bool TDdeClientConv::PokeData(const AnsiString& item, const AnsiString& data) {
  // Linked() only tells that a channel is held: one that has lost its server may refuse everything
  // until CloseLink.
  const bool accepted = Linked() && channel_->Poke(item, data);
  if (Monitored()) Notify(TDdeMonitor::Call::PokeData, item + "|" + data, accepted);
  return accepted;
}

bool TDdeClientConv::ExecuteMacro(const AnsiString& command, bool waitFlg) {
  const bool accepted = Linked() && channel_->Execute(command);
  if (Monitored())
    Notify(TDdeMonitor::Call::ExecuteMacro, command + (waitFlg ? "|1" : "|0"), accepted);
  return accepted;
}

void TDdeClientConv::CloseLink() {
  // Unlinked first: a conversation that fails to end is not used again.
  if (const std::unique_ptr<TDdeChannel> channel = std::move(channel_)) channel->Disconnect();
  // Reported even when there was no link, but not when Disconnect throws.
  Notify(TDdeMonitor::Call::CloseLink);
}

}  // namespace vcl
