/*
 * Forwards a DDE broker's calls to the protocol core and returns its answers unchanged, from
 * registration in the constructor until the destructor.
 */
#include <winfaxsim/InProcessWinFax.h>

#include <winfaxsim/FailedJobReport.h>

namespace winfaxsim {

InProcessWinFax::InProcessWinFax(std::ostream& transcript, std::filesystem::path outbox,
                                 Faults faults, vcl::TDdeBroker& broker)
    : faults_(std::move(faults)), core_(transcript, std::move(outbox)), broker_(broker) {
  // faults_ is declared before core_, so it outlives the core that is given its address.
  core_.SetAnswerHook(&faults_);
  ReportFailedJobs(core_);
  // Registered last, so the hook is set before a conversation can arrive.
  broker_.RegisterService(winfax::kService, *this);
}

// Runs before the members are destroyed, so the core still exists while unregistering.
InProcessWinFax::~InProcessWinFax() { broker_.UnregisterService(winfax::kService); }

bool InProcessWinFax::Connect(vcl::TDdeConvId conv, vcl::TDdeClientId client,
                              const vcl::AnsiString& service, const vcl::AnsiString& topic) {
  return core_.Connect(conv, client, service, topic);
}

bool InProcessWinFax::Poke(vcl::TDdeConvId conv, const vcl::AnsiString& item,
                           const vcl::AnsiString& text) {
  return core_.Poke(conv, item, text);
}

bool InProcessWinFax::Execute(vcl::TDdeConvId conv, const vcl::AnsiString& command) {
  return core_.Execute(conv, command);
}

void InProcessWinFax::Disconnect(vcl::TDdeConvId conv) { core_.Disconnect(conv); }

}  // namespace winfaxsim
