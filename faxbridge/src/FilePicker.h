// What both file-picking property editors do, but for their dialog's filter.
#pragma once

#include <vcl/DesignIntf.h>

namespace faxbridge {

// Runs a file-open dialog with the filter; when a file is confirmed, calls proc once with its
// name in lower case (A to Z only). The dialog is freed on every path.
void PickFile(const vcl::AnsiString& filter, const vcl::TGetStrProc& proc);

}  // namespace faxbridge
