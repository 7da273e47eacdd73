/*
 * Asks for a file name over two C streams instead of a window, listing the dialog's filter
 * descriptions in the prompt and taking one line as the answer.
 */
#include <vcl/headless/ConsoleOpenDialog.h>

namespace vcl {

namespace {
void Write(std::FILE* out, const AnsiString& text) {
  std::fwrite(text.data(), 1, text.size(), out);
  // The prompt ends without a newline, so a buffered stream could hold it back while the read
  // waits.
  std::fflush(out);
}
}  // namespace

std::optional<AnsiString> AskFileNameOnConsole(const TOpenDialog& dialog, std::FILE* in,
                                               std::FILE* out) {
  AnsiString prompt = "Open a file";
  const std::vector<TFileFilter> filters = dialog.Filters();
  for (size_t i = 0; i < filters.size(); ++i)
    prompt += (i == 0 ? " of type " : ", ") + filters[i].Description;
  Write(out, prompt + "\nFile name (empty to cancel): ");

  AnsiString line;
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // End of input before any text also counts as a cancel.
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace vcl
