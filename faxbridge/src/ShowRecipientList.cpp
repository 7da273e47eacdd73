// ShowRecipientList: the queue reviewed in the recipient list dialog.
#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>
#include <vcl/RunThenCleanUp.h>

#include <memory>

namespace faxbridge {

void TovWinFax::ShowRecipientList() {
  std::unique_ptr<TfrmRecipients> dialog(new TfrmRecipients(nullptr));
  frmRecipients = dialog.get();
  vcl::RunThenCleanUp(
      [&] {
        if (dialog->Records != nullptr) dialog->Records->Assign(*recipients_);
        dialog->ShowModal();
        recipients_->Clear();
        if (dialog->Records != nullptr) recipients_->Assign(*dialog->Records);
        SyncRecipientCount();
      },
      [&] {
        // Set back before the dialog goes, so that nothing reaches a freed dialog through it.
        frmRecipients = nullptr;
        dialog.reset();
      });
}

}  // namespace faxbridge
