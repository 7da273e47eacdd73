// Queues two recipients, prints the first record, and reviews the queue in the recipient list
// dialog through a modal handler, deleting the first: the dialog's layout comes with the library.
#include <cstdio>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>
#include <vcl/Forms.h>

int main() {
  faxbridge::TovWinFax fax(nullptr);
  fax.SetFaxNo("555-01-23");
  if (!fax.AddRecipient()) return 1;
  bool ok = fax.Recipients().Strings(0) == "recipient(\"555-01-23\",,,,,,,,\"Fax\")";
  std::printf("%s\n", fax.Recipients().Strings(0).c_str());
  fax.SetFaxNo("555-04-56");
  fax.AddRecipient();

  vcl::SetModalHandler([&](vcl::TForm& form) {
    auto& dialog = dynamic_cast<faxbridge::TfrmRecipients&>(form);
    std::printf("%s: %d rows, first %s\n", dialog.Caption().c_str(),
                dialog.sgRecipients->RowCount() - 1, dialog.sgRecipients->Cells(2, 1).c_str());
    ok = ok && dialog.sgRecipients->Cells(2, 2) == "555-04-56";
    dialog.btnDelete->Click();
    dialog.btnClose->Click();
  });
  fax.ShowRecipientList();
  vcl::SetModalHandler(nullptr);
  ok = ok && fax.RecipientCount() == 1 &&
       fax.Recipients().Strings(0) == "recipient(\"555-04-56\",,,,,,,,\"Fax\")";
  return ok ? 0 : 1;
}
