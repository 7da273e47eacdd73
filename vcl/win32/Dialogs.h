// The win32 dialog service: real modal message boxes.
#pragma once

#include <vcl/Dialogs.h>

namespace vcl::win32 {

// MessageDlg shows a box of our own with exactly the buttons asked for (OK for an empty set), the
// first one the default; ShowMessage shows the system's plain box. Both are modal to the
// thread's active window, if it has one. There is no help system: Help leaves the box open and
// the help context is not used. A box that cannot be made raises vcl::Exception.
class WindowsDialogService final : public TDialogService {
 public:
  int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                 int helpContext) override;
  void ShowMessage(const AnsiString& text) override;
};

// The program's title: the name of its executable without folder and extension.
AnsiString ProgramTitle();

}  // namespace vcl::win32
