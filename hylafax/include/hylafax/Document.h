// A document as the fax server takes it: PostScript, PDF or TIFF bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hylafax {

enum class DocumentFormat { PostScript, PDF, TIFF };

struct Document {
  std::string Name;  // where it came from, for messages
  DocumentFormat Format = DocumentFormat::PostScript;
  std::string Bytes;
};

// The protocol's name of a format, as FORM takes it: "PS", "PDF", "TIFF".
const char* FormName(DocumentFormat format);

// The format that a file's first bytes show; empty for anything else.
std::optional<DocumentFormat> SniffFormat(std::string_view firstBytes);

}  // namespace hylafax
