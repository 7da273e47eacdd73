// Asking WinFax to receive a fax now.
#include <vcl/Dialogs.h>

#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "OnScopeExit.h"
#include "WinFaxNames.h"

namespace faxbridge {

void TovWinFax::ReceiveFaxNow() {
  auto conv = std::make_unique<vcl::TDdeClientConv>(nullptr);
  // Re-pointed, closed and freed on every way out.
  OnScopeExit close([&conv] {
    conv->SetLink(winfax::kTerminateService, winfax::kControlTopic);
    conv->CloseLink();
  });
  conv->SetConnectMode(vcl::TDataMode::ddeManual);
  conv->SetLink(winfax::kService, winfax::kControlTopic);
  if (!conv->OpenLink())
    messages::ShowErrorBox(messages::kCouldNotOpenLink);
  else if (!conv->ExecuteMacro(winfax::kReceiveFaxNowMacro, false))
    vcl::ShowMessage(messages::kUnableToReceive);
}

}  // namespace faxbridge
