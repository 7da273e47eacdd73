/*
 * Shows message boxes for the program. MessageDlg collects caption, icon, buttons and the result
 * of Escape into one content record and has RunMessageDialog show it; ShowMessage goes straight to
 * the system's box.
 */
#include "Dialogs.h"

#include <windows.h>

#include "MessageDialog.h"

namespace vcl::win32 {

namespace {
LPCSTR IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return IDI_WARNING;
    case TMsgDlgType::mtError:
      return IDI_ERROR;
    case TMsgDlgType::mtInformation:
      return IDI_INFORMATION;
    case TMsgDlgType::mtConfirmation:
      return IDI_QUESTION;
    case TMsgDlgType::mtCustom:
      return nullptr;
  }
  return nullptr;
}

// Escape and the close box mean "Cancel" when the box has it, else "No", else "OK"; a box with
// one closing button gives that button; any other box gives mrCancel, like a closed form.
int EscapeResult(TMsgDlgButtons buttons) {
  // The order decides: Yes, No and Cancel give mrCancel, while Yes and No give mrNo.
  for (TMsgDlgBtn b : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
    if (buttons.Contains(b)) return ModalResultOf(b);
  int closing = 0;
  int result = mrCancel;
  for (TMsgDlgBtn b : buttons.Buttons()) {
    // A button with the result mrNone does not close the box, so it does not count.
    if (ModalResultOf(b) == mrNone) continue;
    ++closing;
    result = ModalResultOf(b);
  }
  return closing == 1 ? result : mrCancel;
}
}  // namespace

int WindowsDialogService::MessageDlg(const AnsiString& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons, int /*helpContext*/) {
  if (buttons.Empty()) buttons = {TMsgDlgBtn::mbOK};
  MessageDialogContent content;
  content.caption = type == TMsgDlgType::mtCustom ? ProgramTitle() : MsgDlgCaption(type);
  content.text = text;
  content.icon = IconOf(type);
  for (TMsgDlgBtn b : buttons.Buttons())
    content.buttons.push_back({MsgDlgButtonCaption(b), ModalResultOf(b)});
  content.escapeResult = EscapeResult(buttons);
  return RunMessageDialog(GetActiveWindow(), content);
}

void WindowsDialogService::ShowMessage(const AnsiString& text) {
  HWND owner = GetActiveWindow();
  // With no owner to disable, MB_TASKMODAL blocks the thread's top-level windows instead.
  const UINT style = MB_OK | (owner == nullptr ? MB_TASKMODAL : 0u);
  if (MessageBoxA(owner, text.c_str(), ProgramTitle().c_str(), style) == 0)
    throw Exception("Could not show the message box (error " + IntToStr(GetLastError()) + ")");
}

AnsiString ProgramTitle() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  AnsiString name(path, n);
  const size_t slash = name.find_last_of("\\/");
  if (slash != AnsiString::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes, so app.v2.exe gives app.v2; a name whose only dot comes first is
  // kept whole.
  if (dot != AnsiString::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace vcl::win32
