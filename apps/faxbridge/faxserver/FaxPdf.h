// A received fax as one PDF: every page at its true size (its pixels over its resolution), its
// G3 or G4 data as the fax holds it.
#pragma once

#include <string>

namespace faxbridge_cli {

// The PDF of a fax TIFF's bytes. std::runtime_error (FaxTiff.h) for a file that is no fax TIFF.
std::string FaxPdf(const std::string& tiff);

}  // namespace faxbridge_cli
