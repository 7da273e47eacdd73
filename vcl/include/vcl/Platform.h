// What each back end supplies to the core. Implemented once per back end (headless, win32).
#pragma once

#include <vcl/SysUtils.h>

namespace vcl {
class TDialogService;
class TDdeTransport;
}  // namespace vcl

namespace vcl::platform {

// The platform's clock: local time now.
const TClock& SystemClock();
// The date separator of the user's regional settings; "/" when the platform gives none.
AnsiString LocaleDateSeparator();
// The dialog service used while none is installed.
TDialogService& DefaultDialogService();
// The DDE transport used while none is installed.
TDdeTransport& DefaultDdeTransport();

}  // namespace vcl::platform
