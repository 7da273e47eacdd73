/*
 * Re-points a conversation as the main step and closes it as the clean-up, which fixes their
 * order.
 */
#include "RepointAndClose.h"

#include <vcl/RunThenCleanUp.h>

#include "WinFaxNames.h"

namespace faxbridge {

void RepointAndClose(vcl::TDdeClientConv& conv) {
  vcl::RunThenCleanUp([&conv] { conv.SetLink(winfax::kTerminateService, winfax::kControlTopic); },
                      [&conv] { conv.CloseLink(); });
}

}  // namespace faxbridge
