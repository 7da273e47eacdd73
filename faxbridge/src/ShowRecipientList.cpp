// ShowRecipientList: the queue reviewed in the recipient list dialog.
#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>

#include <memory>

#include "OnScopeExit.h"

namespace faxbridge {

void TovWinFax::ShowRecipientList() {
  std::unique_ptr<TfrmRecipients> dialog(new TfrmRecipients(nullptr));
  frmRecipients = dialog.get();
  // Set back before the dialog goes, on every path, so nothing reaches a freed dialog.
  const OnScopeExit forget([] { frmRecipients = nullptr; });
  if (dialog->Records != nullptr) dialog->Records->Assign(*recipients_);
  dialog->ShowModal();
  recipients_->Clear();
  if (dialog->Records != nullptr) recipients_->Assign(*dialog->Records);
  SyncRecipientCount();
}

}  // namespace faxbridge
