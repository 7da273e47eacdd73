// The box is an in-memory dialog template with no controls; WM_INITDIALOG makes and places them.
#include "MessageDialog.h"

#include "MessageDialogLayout.h"

#include <vcl/Dialogs.h>

namespace vcl::win32 {

namespace {
constexpr int kIconId = 100;
constexpr int kTextId = 101;
// The button at index i gets id 200 + i, so MessageDialogProc finds the index again by
// subtraction: id 202 is button 2, the third.
constexpr int kFirstButtonId = 200;
// DialogBoxIndirectParamA itself returns -1 when it cannot make the dialog, so both kinds of
// failure meet in one test in RunMessageDialog. No button result or escape result may therefore be
// -1.
constexpr INT_PTR kNotMade = -1;

// The frame: caption and close box, the dialog font, a size that the layout replaces.
std::vector<WORD> FrameTemplate() {
  // DS_SETFONT tells the system that a point size and a face name follow the title. Without it
  // those trailing words would not be read, and WM_GETFONT would have no dialog font to give to
  // the controls and the layout.
  constexpr DWORD kStyle =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
  constexpr wchar_t kFont[] = L"MS Shell Dlg";
  std::vector<WORD> t = {LOWORD(kStyle),
                         HIWORD(kStyle),
                         0,
                         0,  // style, extended style
                         0,  // no items
                         0,
                         0,
                         200,
                         100,  // x, y, cx, cy
                         0,
                         0,
                         0,   // no menu, dialog class, no title
                         8};  // point size
  // The loop runs over the whole array, including its closing zero, which ends the face name in
  // the template.
  for (wchar_t c : kFont) t.push_back(static_cast<WORD>(c));
  return t;
}

// Makes a child of no size, since LayOutMessageDialog places it later, and returns null on
// failure. A new control does not take its parent's font, so it is handed the dialog's, the one
// the layout measures with.
HWND MakeChild(HWND dialog, const char* className, const char* text, DWORD style, int id) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  HWND child =
      CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (child != nullptr) SendMessageA(child, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
  return child;
}

// Makes the controls; false when one could not be made.
bool MakeControls(HWND dialog, const MessageDialogContent& content) {
  SetWindowTextA(dialog, content.caption.c_str());
  MessageDialogParts parts{dialog, nullptr, nullptr, {}};
  if (content.icon != nullptr) {
    parts.icon = MakeChild(dialog, "STATIC", nullptr, SS_ICON, kIconId);
    if (parts.icon == nullptr) return false;
    SendMessageA(parts.icon, STM_SETICON,
                 reinterpret_cast<WPARAM>(LoadIconA(nullptr, content.icon)), 0);
  }
  parts.text = MakeChild(dialog, "STATIC", content.text.c_str(), SS_LEFT | SS_NOPREFIX, kTextId);
  if (parts.text == nullptr) return false;
  for (size_t i = 0; i < content.buttons.size(); ++i) {
    // Only the first button opens a group, so the arrow keys move among all the buttons as one
    // set.
    const DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP | BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = MakeChild(dialog, "BUTTON", content.buttons[i].caption, style,
                            kFirstButtonId + static_cast<int>(i));
    if (button == nullptr) return false;
    parts.buttons.push_back(button);
  }
  // The layout reads the texts back from the windows, so every control must exist by now.
  LayOutMessageDialog(parts);
  // Enter then presses the first button even when no button has the focus.
  SendMessageA(dialog, DM_SETDEFID, kFirstButtonId, 0);
  // There is a first button because RunMessageDialog refuses an empty list.
  SetFocus(parts.buttons.front());
  return true;
}

// WM_INITDIALOG brings the content's address, which is kept in DWLP_USER for later messages.
// Messages that come before it find null there and get the default handling. The content is only
// borrowed: it outlives the box because RunMessageDialog does not return until the box has closed.
INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    if (!MakeControls(dialog, *reinterpret_cast<const MessageDialogContent*>(lParam)))
      EndDialog(dialog, kNotMade);
    return FALSE;  // focus is set
  }
  const auto* content =
      reinterpret_cast<const MessageDialogContent*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (content == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // For an id below 200 the difference is negative and wraps to a huge index, so the test
      // below checks the id as well as the index.
      const size_t index = static_cast<size_t>(id - kFirstButtonId);
      if (id == IDCANCEL) {  // Escape
        EndDialog(dialog, content->escapeResult);
      } else if (id >= kFirstButtonId && index < content->buttons.size() &&
                 HIWORD(wParam) == BN_CLICKED) {
        const int result = content->buttons[index].result;
        if (result != mrNone) EndDialog(dialog, result);
      }
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, content->escapeResult);
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace

int RunMessageDialog(HWND owner, const MessageDialogContent& content) {
  if (content.buttons.empty()) throw Exception("A message box needs a button");
  const std::vector<WORD> frame = FrameTemplate();
  const INT_PTR result = DialogBoxIndirectParamA(
      GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(frame.data()), owner,
      MessageDialogProc, reinterpret_cast<LPARAM>(&content));
  if (result == kNotMade) {
    throw Exception("Could not show the message box (error " + IntToStr(GetLastError()) + ")");
  }
  return static_cast<int>(result);
}

}  // namespace vcl::win32
