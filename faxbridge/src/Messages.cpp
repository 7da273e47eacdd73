/*
 * Shows an error box for either kind of text, through one MessageDlg call.
 */
#include "Messages.h"

#include <vcl/Dialogs.h>

namespace faxbridge::messages {

// The conversion selects the other overload; passing text as it is would recurse without end.
void ShowErrorBox(const char* text) { ShowErrorBox(vcl::AnsiString(text)); }

void ShowErrorBox(const vcl::AnsiString& text) {
  vcl::MessageDlg(text, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK}, 0);
}

}  // namespace faxbridge::messages
