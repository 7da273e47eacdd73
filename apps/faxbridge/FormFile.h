// Form files as the command reads and writes them: binary (.dfm with its resource header, or
// a bare "TPF0" stream) or text, converted through the text form.
#pragma once

#include <cstdint>
#include <string>

namespace faxbridge_cli {

enum class FormKind : std::uint8_t { Resource, Binary, Text };

FormKind KindOf(const std::string& bytes);

// The text form (CR LF line ends) of a form file's bytes; a UsageError naming the file when it
// is malformed.
std::string ToText(const std::string& bytes, FormKind kind, const std::string& file);
// Text back into the kind's bytes (text stays as it is).
std::string FromText(const std::string& text, FormKind kind, const std::string& file);

std::string ReadWholeFile(const std::string& file);
// Writes through a file beside it, then renames: a failed write leaves the old file.
void WriteWholeFile(const std::string& file, const std::string& bytes);

}  // namespace faxbridge_cli
