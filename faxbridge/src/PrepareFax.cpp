// Preparing a job: PrepareFax and PokeTheData.
#include <vcl/Dialogs.h>
#include <vcl/RunThenCleanUp.h>

#include <faxbridge/OvWinFax.h>

#include "JobCommands.h"
#include "Messages.h"
#include "RepointAndClose.h"
#include "WinFaxNames.h"

namespace faxbridge {

bool TovWinFax::PrepareFax() {
  if (!fax_no_.empty()) (void)AddRecipient();
  if (recipients_->Count() == 0) {
    vcl::MessageDlg(messages::kNothingToFax, vcl::TMsgDlgType::mtInformation,
                    {vcl::TMsgDlgBtn::mbYes}, 0);
    return false;
  }
  if (auto fault = JobValueFault(*this)) {
    messages::ShowErrorBox(*fault);
    return false;
  }

  // The earlier job, if any, ends here: nothing counts as prepared until this one is, even when
  // a conversation throws on the way.
  prepared_ = false;
  if (transmit_conv_)
    vcl::RunThenCleanUp([this] { RepointAndClose(*transmit_conv_); },
                        [this] { transmit_conv_.reset(); });
  transmit_conv_ = std::make_unique<vcl::TDdeClientConv>(nullptr);
  transmit_conv_->SetConnectMode(vcl::TDataMode::ddeManual);
  transmit_conv_->SetLink(winfax::kService, winfax::kTransmitTopic);

  bool prepared = transmit_conv_->OpenLink();
  if (!prepared)
    messages::ShowErrorBox(messages::kCouldNotOpenLink);
  else
    prepared = PokeJob();
  prepared_ = prepared;
  return prepared;
}

// Pokes the records, then the job's settings, stopping at the first refusal.
bool TovWinFax::PokeJob() {
  for (int i = 0; i < recipients_->Count(); ++i)
    if (!PokeTheData(recipients_->Strings(i))) return false;
  for (const AnsiString& command : JobSettingCommands(*this))
    if (!PokeTheData(command)) return false;
  return true;
}

int TovWinFax::PokeCount() const {
  const int records = recipients_->Count() + (fax_no_.empty() ? 0 : 1);
  return records + static_cast<int>(JobSettingCommands(*this).size()) + (cover_page_only_ ? 1 : 0);
}

bool TovWinFax::PokeTheData(const AnsiString& text) {
  if (transmit_conv_ && transmit_conv_->PokeData(winfax::kSendFaxItem, text)) return true;
  messages::ShowErrorBox(messages::kErrorInPoking);
  return false;
}

}  // namespace faxbridge
