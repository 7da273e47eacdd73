/*
 * Tells the kinds of form file apart by their first bytes and converts between them with the VCL's
 * stream functions. Whole files are held in memory, which is why reading has a limit. A malformed
 * form or an unreadable file comes out as a UsageError that starts with the file's name.
 */
#include "FormFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <vcl/Classes.h>

#include "OutputFile.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

std::string Convert(const std::string& bytes, void (*conversion)(vcl::TStream&, vcl::TStream&),
                    const std::string& file) {
  vcl::TReadOnlyMemoryStream in(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  vcl::TMemoryStream out;
  try {
    conversion(in, out);
  } catch (const vcl::Exception& e) {
    throw UsageError(file + ": " + e.what());
  }
  return std::string(reinterpret_cast<const char*>(out.Memory()),
                     static_cast<std::size_t>(out.Size()));
}

}  // namespace

FormKind KindOf(const std::string& bytes) {
  // The cast matters where char is signed: the byte 0xFF would then be -1 and never equal 0xFF.
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) return FormKind::Resource;
  if (bytes.compare(0, 4, "TPF0") == 0) return FormKind::Binary;
  // Whatever is left counts as text, an empty file included, and the text reader judges it in
  // ToText.
  return FormKind::Text;
}

std::string ToText(const std::string& bytes, FormKind kind, const std::string& file) {
  switch (kind) {
    case FormKind::Resource:
      return Convert(bytes, vcl::ObjectResourceToText, file);
    case FormKind::Binary:
      return Convert(bytes, vcl::ObjectBinaryToText, file);
    case FormKind::Text:
      break;
  }
  // Read and written again: checked, in the writer's layout.
  return Convert(Convert(bytes, vcl::ObjectTextToBinary, file), vcl::ObjectBinaryToText, file);
}

std::string FromText(const std::string& text, FormKind kind, const std::string& file) {
  switch (kind) {
    case FormKind::Resource:
      return Convert(text, vcl::ObjectTextToResource, file);
    case FormKind::Binary:
      return Convert(text, vcl::ObjectTextToBinary, file);
    case FormKind::Text:
      break;
  }
  return text;
}

std::string ReadWholeFile(const std::string& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error))
    throw UsageError(file + ": is a folder, not a form file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(file + ": cannot open the file");
  // Read in pieces, so that a device that never ends (/dev/zero) stops at the limit.
  std::string bytes;
  char piece[65536];
  while (in) {
    in.read(piece, sizeof piece);
    // The last read usually comes up short and sets the fail state, yet gcount still tells how
    // many bytes arrived.
    bytes.append(piece, static_cast<std::size_t>(in.gcount()));
    // Checked after each piece, so memory passes the limit by at most 64 KiB; a file of exactly 32
    // MiB is accepted.
    if (bytes.size() > kMaxFormFileSize)
      throw UsageError(file + ": the file is larger than the " +
                       std::to_string(kMaxFormFileSize >> 20) + " MiB a form file may hold");
  }
  // Reaching the end of the file also ends the loop, so only bad() marks a read that failed.
  if (in.bad()) throw UsageError(file + ": cannot read the file");
  return bytes;
}

void WriteWholeFile(const std::string& file, const std::string& bytes) {
  std::error_code error;
  // With the error code a path that does not exist yet is simply no folder, and no exception is
  // thrown.
  if (std::filesystem::is_directory(file, error))
    throw UsageError(file + ": is a folder, not a form file");
  WriteOutputFile(file, bytes, TExisting::Replace);
}

}  // namespace faxbridge_cli
