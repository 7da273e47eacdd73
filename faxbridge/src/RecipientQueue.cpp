// Queueing recipients: AddRecipient and ClearRecipients.
#include <faxbridge/OvWinFax.h>

#include "Messages.h"
#include "QuotedValue.h"
#include "RecipientRecord.h"

namespace faxbridge {

using messages::ShowErrorBox;

// Every check comes before the first change, so a false return leaves the queue and the properties
// as they were.
bool TovWinFax::AddRecipient() {
  if (fax_no_.empty()) {
    ShowErrorBox(messages::kFaxNoNotAssigned);
    return false;
  }
  const std::pair<const char*, const AnsiString*> quoted[] = {
      {"FaxNo", &fax_no_},        {"TimeToSend", &time_to_send_}, {"DateToSend", &date_to_send_},
      {"Attention", &attention_}, {"Company", &company_},         {"Subject", &subject_},
      {"Keywords", &keywords_},   {"BillingCode", &billing_code_}};
  for (const auto& [name, value] : quoted) {
    if (auto fault = QuotedValueFault(name, *value)) {
      ShowErrorBox(*fault);
      return false;
    }
  }
  // Tested before adding: with kMaxRecipients - 1 records queued one more fits, and the next is
  // refused.
  if (recipients_->Count() >= kMaxRecipients) {
    ShowErrorBox(messages::kQueueFull);
    return false;
  }

  // The date is stored in the property itself, so it also applies to the recipients queued after
  // this one.
  if (!time_to_send_.empty() && date_to_send_.empty())
    date_to_send_ = vcl::FormatDateTime("mm/dd/yy", vcl::Date());

  recipients_->Add(BuildRecipientRecord({fax_no_, time_to_send_, date_to_send_, attention_,
                                         company_, subject_, keywords_, billing_code_, mode_}));
  SyncRecipientCount();
  // The other properties stay for the next recipient. With fax_no_ empty, a second call straight
  // away stops at the first check.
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
