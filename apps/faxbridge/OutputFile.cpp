#include "OutputFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <winfax/NewFile.h>

namespace faxbridge_cli {
namespace {

// Names tried for the new file beside the one written: FILE.new, FILE.new1, ...
constexpr int kMaxTemporaryNames = 100;

}  // namespace

void WriteOutputFile(const std::string& file, const std::string& bytes, TExisting existing) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The first name beside the file that holds nothing, not even a link.
  fs::path temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = file + ".new" + (attempt == 0 ? "" : std::to_string(attempt));
    error = winfax::WriteNewFile(temporary, bytes);
    if (!error) break;
    std::error_code ignored;
    const bool taken = fs::symlink_status(temporary, ignored).type() != fs::file_type::not_found;
    if (!taken || attempt == kMaxTemporaryNames)
      throw std::runtime_error(temporary.string() + ": cannot write the file: " + error.message());
  }
  error = existing == TExisting::Replace ? winfax::RenameReplacing(temporary, file)
                                         : winfax::RenameNoReplace(temporary, file);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    if (error == std::errc::file_exists)
      throw std::runtime_error(file + ": the file exists already (--force replaces it)");
    throw std::runtime_error(file + ": cannot write the file: " + error.message());
  }
}

}  // namespace faxbridge_cli
