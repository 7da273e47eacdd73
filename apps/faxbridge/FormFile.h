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

// The most bytes a form file may hold: the form readers may take up to some 130 bytes of memory
// for each byte of their input, so a larger file is refused before it is read.
inline constexpr std::uintmax_t kMaxFormFileSize = std::uintmax_t{32} << 20;

// The whole file; a UsageError naming it when it cannot be read, is a folder or is larger than
// kMaxFormFileSize.
std::string ReadWholeFile(const std::string& file);
// Writes into a new file beside it (made afresh: never one already there, nor a link's target),
// then renames it over the file. A failed write or rename leaves the old file and removes the
// new one.
void WriteWholeFile(const std::string& file, const std::string& bytes);

}  // namespace faxbridge_cli
