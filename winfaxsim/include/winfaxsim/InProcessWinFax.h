// winfaxsim served in process: registers "FAXMNG32" with a DDE broker for its lifetime.
#pragma once

#include <vcl/headless/DdeBroker.h>

#include <winfax/Service.h>
#include <winfaxsim/Faults.h>

namespace winfaxsim {

// WinFax's stand-in in process: the protocol core as the server of a broker's conversations.
class InProcessWinFax final : public vcl::TDdeServer {
 public:
  // Serves broker (registered for FAXMNG32 while it lives), writing as winfax::Service does,
  // making the faults given and reporting a job the outbox cannot keep on standard error.
  InProcessWinFax(std::ostream& transcript, std::filesystem::path outbox, Faults faults = {},
                  vcl::TDdeBroker& broker = vcl::DdeBroker());
  ~InProcessWinFax() override;
  InProcessWinFax(const InProcessWinFax&) = delete;
  InProcessWinFax& operator=(const InProcessWinFax&) = delete;

  // The protocol core, for what it counts and holds.
  winfax::Service& Core() { return core_; }

  bool Connect(vcl::TDdeConvId conv, vcl::TDdeClientId client, const vcl::AnsiString& service,
               const vcl::AnsiString& topic) override;
  bool Poke(vcl::TDdeConvId conv, const vcl::AnsiString& item,
            const vcl::AnsiString& text) override;
  bool Execute(vcl::TDdeConvId conv, const vcl::AnsiString& command) override;
  void Disconnect(vcl::TDdeConvId conv) override;

 private:
  FaultHook faults_;
  winfax::Service core_;
  vcl::TDdeBroker& broker_;
};

}  // namespace winfaxsim
