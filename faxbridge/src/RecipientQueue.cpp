// Queueing recipients: AddRecipient and ClearRecipients.
#include <vcl/Dialogs.h>

#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "QuotedValue.h"
#include "RecipientRecord.h"

namespace faxbridge {

namespace {
void ShowError(const AnsiString& text) {
  vcl::MessageDlg(text, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}, 0);
}
}  // namespace

bool TovWinFax::AddRecipient() {
  if (fax_no_.empty()) {
    ShowError(messages::kFaxNoNotAssigned);
    return false;
  }
  const std::pair<const char*, const AnsiString*> quoted[] = {
      {"FaxNo", &fax_no_},        {"TimeToSend", &time_to_send_}, {"DateToSend", &date_to_send_},
      {"Attention", &attention_}, {"Company", &company_},         {"Subject", &subject_},
      {"Keywords", &keywords_},   {"BillingCode", &billing_code_}};
  for (const auto& [name, value] : quoted) {
    if (auto fault = QuotedValueFault(name, *value)) {
      ShowError(*fault);
      return false;
    }
  }
  if (recipients_->Count() >= kMaxRecipients) {
    ShowError(messages::kQueueFull);
    return false;
  }

  if (!time_to_send_.empty() && date_to_send_.empty())
    date_to_send_ = vcl::FormatDateTime("mm/dd/yy", vcl::Date());

  recipients_->Add(BuildRecipientRecord({fax_no_, time_to_send_, date_to_send_, attention_,
                                         company_, subject_, keywords_, billing_code_, mode_}));
  SyncRecipientCount();
  attention_.clear();
  company_.clear();
  fax_no_.clear();
  return true;
}

void TovWinFax::ClearRecipients() {
  recipients_->Clear();
  recipient_count_ = 0;
}

}  // namespace faxbridge
