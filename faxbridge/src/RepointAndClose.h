// Ending a conversation the way WinFax is told that it ends.
#pragma once

#include <vcl/DdeMan.h>

namespace faxbridge {

// Points the conversation at service DDETerminate, topic CONTROL, then closes its link. The
// link is closed even when re-pointing throws; the first failure passes to the caller.
void RepointAndClose(vcl::TDdeClientConv& conv);

}  // namespace faxbridge
