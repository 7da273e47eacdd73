// What each back end supplies to the core of vcl. Implemented once per back end (headless, win32).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <vcl/SysUtils.h>

namespace vcl {
class TDialogService;
class TForm;
class TOpenDialog;
}  // namespace vcl

namespace vcl::platform {

// The platform's clock: local time now.
const TClock& SystemClock();
// The date separator of the user's regional settings; "/" when the platform gives none. Kept
// between calls and read again once the settings may have changed: natively when the
// environment naming the time locale (LC_ALL, LC_TIME, LANG, LOCPATH) changes, on Windows when
// the user's regional settings in the registry are written.
AnsiString LocaleDateSeparator();
// The dialog service used while none is installed.
TDialogService& DefaultDialogService();
// The platform's own file-open dialog, shown while no handler is installed: the path the user
// confirmed, or nothing for a cancel.
std::optional<AnsiString> ExecuteOpenDialog(const TOpenDialog& dialog);
// The bytes of the program's RCDATA resource of that name; nothing when there is none (the
// headless back end has no resources: its forms are compiled in).
std::optional<std::span<const std::uint8_t>> FindRcData(const AnsiString& name);
// Shows a form modally (OnShow has run) and returns once it is closed. A display that cannot
// take input shows the form and returns at once, as if it were closed.
void ShowModalForm(TForm& form);

}  // namespace vcl::platform
