// Sending a job: SendFax and the clean-up that ends every send.
#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "OnScopeExit.h"
#include "WinFaxNames.h"

namespace faxbridge {

bool TovWinFax::SendFax() {
  OnScopeExit finish([this] { FinishSend(); });
  if (!prepared_ && !PrepareFax()) return true;

  if (control_conv_) {
    control_conv_->CloseLink();
    control_conv_.reset();
  }
  control_conv_ = std::make_unique<vcl::TDdeClientConv>(nullptr);
  control_conv_->SetConnectMode(vcl::TDataMode::ddeManual);
  control_conv_->SetLink(winfax::kService, winfax::kControlTopic);
  if (!control_conv_->OpenLink()) {
    messages::ShowErrorBox(messages::kCouldNotOpenLink);
    return true;
  }
  // Nothing is sent over the CONTROL conversation.
  return cover_page_only_ && !PokeTheData(winfax::kSendFaxUI);
}

void TovWinFax::FinishSend() {
  if (transmit_conv_) transmit_conv_->CloseLink();
  if (control_conv_) control_conv_->CloseLink();
  ClearRecipients();
  prepared_ = false;
  transmit_conv_.reset();
  control_conv_.reset();
}

}  // namespace faxbridge
