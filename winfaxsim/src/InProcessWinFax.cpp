#include <winfaxsim/InProcessWinFax.h>

namespace winfaxsim {

InProcessWinFax::InProcessWinFax(std::ostream& transcript, std::filesystem::path outbox,
                                 Faults faults, vcl::TDdeBroker& broker)
    : sim_(transcript, std::move(outbox), std::move(faults)), broker_(broker) {
  broker_.RegisterService(kService, *this);
}

InProcessWinFax::~InProcessWinFax() { broker_.UnregisterService(kService); }

bool InProcessWinFax::Connect(vcl::TDdeConvId conv, vcl::TDdeClientId client,
                              const vcl::AnsiString& service, const vcl::AnsiString& topic) {
  return sim_.Connect(conv, client, service, topic);
}

bool InProcessWinFax::Poke(vcl::TDdeConvId conv, const vcl::AnsiString& item,
                           const vcl::AnsiString& text) {
  return sim_.Poke(conv, item, text);
}

bool InProcessWinFax::Execute(vcl::TDdeConvId conv, const vcl::AnsiString& command) {
  return sim_.Execute(conv, command);
}

void InProcessWinFax::Disconnect(vcl::TDdeConvId conv) { sim_.Disconnect(conv); }

}  // namespace winfaxsim
