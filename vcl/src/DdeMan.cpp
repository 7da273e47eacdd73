/*
 * Runs a client conversation over a replaceable transport. A conversation counts as linked while
 * it holds a channel, and poking data or executing a macro without one just returns false. The
 * transport is picked at construction, so installing another affects only conversations built
 * later.
 */
#include <vcl/DdeMan.h>
#include <vcl/Platform.h>

namespace vcl {

namespace {
constinit TDdeTransport* g_dde_transport = nullptr;
}  // namespace

void SetDdeTransport(TDdeTransport* transport) { g_dde_transport = transport; }

TDdeTransport& DdeTransport() {
  return g_dde_transport != nullptr ? *g_dde_transport : platform::DefaultDdeTransport();
}

constinit const TClassInfo TDdeClientConv::StaticClassInfo{
    "TDdeClientConv", &TComponent::StaticClassInfo, {}, [](TComponent* owner) -> TComponent* {
      return new TDdeClientConv(owner);
    }};

TDdeClientConv::TDdeClientConv(TComponent* owner) : TComponent(owner), transport_(DdeTransport()) {}

TDdeClientConv::~TDdeClientConv() { CloseLink(); }

bool TDdeClientConv::SetLink(const AnsiString& service, const AnsiString& topic) {
  service_ = service;
  topic_ = topic;
  // An open channel is kept as it is: names stored while linked are used by the next OpenLink that
  // follows a CloseLink.
  if (connect_mode_ == TDataMode::ddeAutomatic && !Linked()) return OpenLink();
  return Linked();
}

bool TDdeClientConv::OpenLink() {
  if (Linked()) return true;
  if (service_.empty() || topic_.empty()) return false;
  channel_ = transport_.Connect(service_, topic_);
  return Linked();
}

bool TDdeClientConv::PokeData(const AnsiString& item, const AnsiString& data) {
  return Linked() && channel_->Poke(item, data);
}

bool TDdeClientConv::ExecuteMacro(const AnsiString& command, bool /*waitFlg*/) {
  return Linked() && channel_->Execute(command);
}

void TDdeClientConv::CloseLink() { channel_.reset(); }

}  // namespace vcl
