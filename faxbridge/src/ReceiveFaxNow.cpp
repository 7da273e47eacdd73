// Asking WinFax to receive a fax now.
#include <vcl/Dialogs.h>

#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "WinFaxNames.h"

namespace faxbridge {

namespace {
// Re-points, closes and frees the conversation on every way out.
class CloseControlConvOnExit {
 public:
  explicit CloseControlConvOnExit(vcl::TDdeClientConv& conv) : conv_(conv) {}
  ~CloseControlConvOnExit() {
    conv_.SetLink(winfax::kTerminateService, winfax::kControlTopic);
    conv_.CloseLink();
  }
  CloseControlConvOnExit(const CloseControlConvOnExit&) = delete;
  CloseControlConvOnExit& operator=(const CloseControlConvOnExit&) = delete;

 private:
  vcl::TDdeClientConv& conv_;
};
}  // namespace

void TovWinFax::ReceiveFaxNow() {
  auto conv = std::make_unique<vcl::TDdeClientConv>(nullptr);
  CloseControlConvOnExit close(*conv);
  conv->SetConnectMode(vcl::TDataMode::ddeManual);
  conv->SetLink(winfax::kService, winfax::kControlTopic);
  if (!conv->OpenLink())
    messages::ShowErrorBox(messages::kCouldNotOpenLink);
  else if (!conv->ExecuteMacro(winfax::kReceiveFaxNowMacro, false))
    vcl::ShowMessage(messages::kUnableToReceive);
}

}  // namespace faxbridge
