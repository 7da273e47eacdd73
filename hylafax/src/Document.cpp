/*
 * Reads a file into a Document, telling its format by its first bytes and not by its extension.
 * PostScript, PDF and TIFF keep their bytes unchanged; other content is converted to code page
 * 1252 and, if it passes as plain text, laid out as PostScript. Failures found here are thrown as
 * DocumentError with the file name in front.
 */
#include <hylafax/Document.h>

#include <fstream>
#include <iterator>
#include <system_error>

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
  // The length 4 is given because both signatures contain a NUL, at which a plain literal would
  // end.
  if (firstBytes.starts_with(std::string_view("II*\0", 4)) ||
      firstBytes.starts_with(std::string_view("MM\0*", 4)))
    return DocumentFormat::TIFF;
  return std::nullopt;
}

Document ReadDocument(const std::filesystem::path& file, const TextOptions& options, Paper paper) {
  const std::string name = file.string();
  std::error_code error;
  if (std::filesystem::is_directory(file, error))
    throw DocumentError(name + ": is a folder, not a document");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const bool exists = std::filesystem::exists(file, error);
    throw DocumentError(name + (exists ? ": cannot be read" : ": no such file"));
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw DocumentError(name + ": cannot be read");
  // Sniffing comes before the text test, since PostScript source can itself pass as plain text and
  // would be printed as a listing.
  if (const auto format = SniffFormat(bytes)) return Document{name, *format, std::move(bytes)};
  if (!bytes.empty()) {
    PageText text = PageTextOf(name, bytes, options);
    if (IsPlainText(text.Text)) {
      Document document = TextDocument(name, text.Text, paper);
      document.Replaced = text.Replaced;
      return document;
    }
  }
  throw DocumentError(name + (bytes.empty() ? ": is empty"
                                            : ": is neither PostScript, PDF, TIFF nor plain "
                                              "text"));
}

}  // namespace hylafax
