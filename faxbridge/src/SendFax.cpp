// Sending a job: SendFax and the clean-up that ends every send.
#include <vcl/RunThenCleanUp.h>

#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "WinFaxNames.h"

namespace faxbridge {

bool TovWinFax::SendFax() {
  return vcl::RunThenCleanUp([this] { return SendJob(); }, [this] { FinishSend(); });
}

bool TovWinFax::SendJob() {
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
  // Every step runs even when closing a link throws, so that the component is ready for a new
  // job all the same; the first failure passes on once the last step has run.
  vcl::RunThenCleanUp(
      [this] {
        if (transmit_conv_) transmit_conv_->CloseLink();
      },
      [this] {
        vcl::RunThenCleanUp(
            [this] {
              if (control_conv_) control_conv_->CloseLink();
            },
            [this] {
              ClearRecipients();
              prepared_ = false;
              transmit_conv_.reset();
              control_conv_.reset();
            });
      });
}

}  // namespace faxbridge
