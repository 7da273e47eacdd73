#include <hylafax/Document.h>

namespace hylafax {

const char* FormName(DocumentFormat format) {
  switch (format) {
    case DocumentFormat::PostScript:
      return "PS";
    case DocumentFormat::PDF:
      return "PDF";
    case DocumentFormat::TIFF:
      return "TIFF";
  }
  return "PS";
}

std::optional<DocumentFormat> SniffFormat(std::string_view firstBytes) {
  if (firstBytes.starts_with("%!")) return DocumentFormat::PostScript;
  if (firstBytes.starts_with("%PDF-")) return DocumentFormat::PDF;
  if (firstBytes.starts_with(std::string_view("II*\0", 4)) ||
      firstBytes.starts_with(std::string_view("MM\0*", 4)))
    return DocumentFormat::TIFF;
  return std::nullopt;
}

}  // namespace hylafax
