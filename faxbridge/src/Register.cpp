// Design-time registration: the palette page and the two property editors.
#include <faxbridge/OvWinFax.h>

namespace faxbridge {

void Register() {
  vcl::RegisterComponents("OVLS", {&TovWinFax::StaticClassInfo});
  vcl::RegisterPropertyEditor(&vcl::kAnsiStringType, &TovWinFax::StaticClassInfo, "CoverPage",
                              &TCoverPageProperty::StaticClassInfo);
  vcl::RegisterPropertyEditor(&vcl::kAnsiStringType, &TovWinFax::StaticClassInfo, "Attachment",
                              &TAttachmentProperty::StaticClassInfo);
}

}  // namespace faxbridge
