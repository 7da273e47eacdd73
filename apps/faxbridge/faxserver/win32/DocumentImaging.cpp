// Windows has no PostScript interpreter of its own: the report shows the first page of a TIFF
// document only.
#include "FirstPageImage.h"

namespace faxbridge_cli {

std::optional<std::string> ImageFirstPage(const std::string&, std::string& why) {
  why = "PostScript and PDF pages are imaged only where Ghostscript runs (not on Windows)";
  return std::nullopt;
}

}  // namespace faxbridge_cli
