/*
 * Shows a file-open dialog and passes a confirmed name to a callback, which a cancel leaves
 * uncalled.
 */
#include "FilePicker.h"

#include <memory>

#include <vcl/Dialogs.h>

namespace faxbridge {

void PickFile(const vcl::AnsiString& filter, const vcl::TGetStrProc& proc) {
  const auto dialog = std::make_unique<vcl::TOpenDialog>(nullptr);
  dialog->SetFilter(filter);
  if (dialog->Execute()) proc(vcl::LowerCase(dialog->FileName()));
}

}  // namespace faxbridge
