// The first page of a job's document as a fax page, for the transmission report: a TIFF's own
// first page; PostScript and PDF imaged by the platform (Ghostscript, where it is installed).
#pragma once

#include <optional>
#include <string>

#include "FaxTiff.h"

namespace faxbridge_cli {

// The first page of a document of the format the server names ("PS", "PDF", "TIFF"); nullopt,
// with why set to the reason, when it cannot be had.
std::optional<FaxTiffPage> FirstPageImage(const std::string& format, const std::string& bytes,
                                          std::string& why);

// A PostScript or PDF document's first page imaged as a Group 4 fax TIFF, at 204 by 196 dots an
// inch; nullopt, with why set, where the platform cannot image it (posix/, win32/).
std::optional<std::string> ImageFirstPage(const std::string& bytes, std::string& why);

}  // namespace faxbridge_cli
