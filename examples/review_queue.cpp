// Reviews a queue in the recipient list dialog through a modal handler, as a test or a host
// without a display does: the handler gets the dialog once it is shown, deletes the second
// recipient and closes it; the records left go back into the queue.
#include <cstdio>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>
#include <vcl/Forms.h>

int main() {
  faxbridge::TovWinFax fax(nullptr);
  for (const char* number : {"555-01-23", "555-04-56", "555-07-89"}) {
    fax.SetFaxNo(number);
    fax.AddRecipient();
  }

  vcl::SetModalHandler([](vcl::TForm& form) {  // instead of the platform's display
    auto& dialog = dynamic_cast<faxbridge::TfrmRecipients&>(form);
    std::printf("%s: %d recipients\n", dialog.Caption().c_str(),
                dialog.sgRecipients->RowCount() - 1);
    dialog.sgRecipients->SetRow(2);  // row 0 is the title row
    std::printf("deleting %s\n", dialog.sgRecipients->Cells(2, 2).c_str());
    dialog.btnDelete->Click();
    dialog.btnClose->Click();
  });
  fax.ShowRecipientList();
  vcl::SetModalHandler(nullptr);  // the platform's display again

  for (int i = 0; i < fax.RecipientCount(); ++i)
    std::printf("%s\n", fax.Recipients().Strings(i).c_str());
  return fax.RecipientCount() == 2 &&
                 fax.Recipients().Strings(1) == "recipient(\"555-07-89\",,,,,,,,\"Fax\")"
             ? 0
             : 1;
}
