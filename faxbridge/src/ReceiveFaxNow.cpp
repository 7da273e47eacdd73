// Asking WinFax to receive a fax now.
#include <vcl/Dialogs.h>
#include <vcl/RunThenCleanUp.h>

#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "RepointAndClose.h"
#include "WinFaxNames.h"

namespace faxbridge {

void TovWinFax::ReceiveFaxNow() {
  const auto conv = std::make_unique<vcl::TDdeClientConv>(nullptr);
  // Re-pointed and closed on every way out, freed with conv.
  vcl::RunThenCleanUp(
      [&conv] {
        conv->SetConnectMode(vcl::TDataMode::ddeManual);
        conv->SetLink(winfax::kService, winfax::kControlTopic);
        if (!conv->OpenLink())
          messages::ShowErrorBox(messages::kCouldNotOpenLink);
        else if (!conv->ExecuteMacro(winfax::kReceiveFaxNowMacro, false))
          vcl::ShowMessage(messages::kUnableToReceive);
      },
      [&conv] { RepointAndClose(*conv); });
}

}  // namespace faxbridge
