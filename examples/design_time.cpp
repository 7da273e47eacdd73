// A design-time session as a form editor runs one: registers the package, finds TovWinFax on
// its palette page, lists the component's properties with their editors, and edits CoverPage
// through its editor, whose file-open dialog is answered here by a handler (a designer shows
// the real one).
#include <cstdio>

#include <faxbridge/OvWinFax.h>
#include <vcl/DesignEditors.h>
#include <vcl/DesignIntf.h>
#include <vcl/Dialogs.h>

int main() {
  faxbridge::Register();  // nothing registers itself at start-up
  for (const vcl::TPalettePage& page : vcl::DesignerRegistry().Pages()) {
    for (const vcl::TClassInfo* info : page.Classes)
      std::printf("palette page %s: %s\n", page.Name.c_str(), info->Name);
  }

  faxbridge::TovWinFax fax(nullptr);
  vcl::SetOpenDialogHandler([](const vcl::TOpenDialog& dialog) -> std::optional<vcl::AnsiString> {
    std::printf("file-open dialog (filter %s): choosing C:\\COVERS\\Quarterly.CVP\n",
                dialog.Filter().c_str());
    return vcl::AnsiString("C:\\COVERS\\Quarterly.CVP");
  });
  bool edited = false;
  for (auto& editor : vcl::GetComponentProperties(fax)) {
    const bool dialog = editor->GetAttributes().Contains(vcl::TPropertyAttribute::paDialog);
    std::printf("  %-15s %s\n", editor->GetName().c_str(), dialog ? "(...)" : "");
    if (editor->GetName() == "CoverPage") {
      editor->Edit();
      edited = true;
    }
  }
  vcl::SetOpenDialogHandler(nullptr);  // the platform's dialog again

  std::printf("CoverPage = %s\n", fax.CoverPage().c_str());  // stored in lower case
  return edited && fax.CoverPage() == "c:\\covers\\quarterly.cvp" ? 0 : 1;
}
