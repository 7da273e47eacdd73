// Sending a job: SendFax and the clean-up that ends every send.
#include <functional>

#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "WinFaxNames.h"

namespace faxbridge {

namespace {
// Runs the clean-up on every way out of SendFax, a throwing platform call included.
class FinishSendOnExit {
 public:
  explicit FinishSendOnExit(std::function<void()> finish) : finish_(std::move(finish)) {}
  ~FinishSendOnExit() { finish_(); }
  FinishSendOnExit(const FinishSendOnExit&) = delete;
  FinishSendOnExit& operator=(const FinishSendOnExit&) = delete;

 private:
  std::function<void()> finish_;
};
}  // namespace

bool TovWinFax::SendFax() {
  bool failed = false;
  FinishSendOnExit finish([this] { FinishSend(); });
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
  if (cover_page_only_ && !PokeTheData(winfax::kSendFaxUI)) failed = true;
  return failed;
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
