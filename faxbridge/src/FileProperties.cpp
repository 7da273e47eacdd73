// The property editors of CoverPage and Attachment.
#include <faxbridge/OvWinFax.h>

#include "FilePicker.h"

namespace faxbridge {

namespace {
// Description and pattern alternate between the bars, so this offers two choices: *.CVP files
// first, then every file.
constexpr const char* kCoverPageFilter = "CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*";
constexpr const char* kAttachmentFilter = "All Files (*.*)|*.*";
}  // namespace

// constinit makes the compiler reject a run-time initializer, so the class information is ready
// before any dynamic initializer reads it.
constinit const vcl::TPropertyEditorClassInfo TCoverPageProperty::StaticClassInfo{
    "TCoverPageProperty", &vcl::TStringProperty::StaticClassInfo,
    vcl::NewPropertyEditorOf<TCoverPageProperty>};

constinit const vcl::TPropertyEditorClassInfo TAttachmentProperty::StaticClassInfo{
    "TAttachmentProperty", &vcl::TStringProperty::StaticClassInfo,
    vcl::NewPropertyEditorOf<TAttachmentProperty>};

vcl::TPropertyAttributes TCoverPageProperty::GetAttributes() {
  return {vcl::TPropertyAttribute::paDialog};
}

// proc is the only way a name gets back to the designer, so a cancelled dialog hands it nothing to
// set.
void TCoverPageProperty::GetValues(const vcl::TGetStrProc& proc) {
  PickFile(kCoverPageFilter, proc);
}

vcl::TPropertyAttributes TAttachmentProperty::GetAttributes() {
  return {vcl::TPropertyAttribute::paDialog};
}

void TAttachmentProperty::GetValues(const vcl::TGetStrProc& proc) {
  PickFile(kAttachmentFilter, proc);
}

}  // namespace faxbridge
