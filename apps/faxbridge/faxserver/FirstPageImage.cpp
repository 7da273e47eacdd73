/*
 * Brings a document of any accepted format to TIFF bytes, then takes the first parsed page.
 */
#include "FirstPageImage.h"

#include <stdexcept>

namespace faxbridge_cli {

std::optional<FaxTiffPage> FirstPageImage(const std::string& format, const std::string& bytes,
                                          std::string& why) {
  std::string tiff;
  if (format == "TIFF") {
    tiff = bytes;
  } else if (format == "PS" || format == "PDF") {
    const auto imaged = ImageFirstPage(bytes, why);
    if (!imaged) return std::nullopt;
    tiff = *imaged;
  } else {
    why = "a document of the form " + format + " is not shown";
    return std::nullopt;
  }
  try {
    // front() is valid because ReadFaxTiff throws instead of returning no pages. It parses the
    // whole file, so a bad later page also gives nullopt.
    return ReadFaxTiff(tiff).front();
  } catch (const std::runtime_error& error) {
    why = error.what();
    return std::nullopt;
  }
}

}  // namespace faxbridge_cli
