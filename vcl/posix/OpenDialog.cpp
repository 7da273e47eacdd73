// The POSIX file-open dialog: a question on the terminal, when there is one.
#include <unistd.h>

#include <cstdio>

#include <vcl/backend/Platform.h>
#include <vcl/headless/ConsoleOpenDialog.h>

namespace vcl::platform {

std::optional<AnsiString> ExecuteOpenDialog(const TOpenDialog& dialog) {
  if (isatty(fileno(stdin)) == 1) return AskFileNameOnConsole(dialog, stdin, stderr);
  // Nobody can answer: the dialog counts as cancelled, and says so.
  std::fputs("Open a file: no terminal to ask on; cancelled\n", stderr);
  return std::nullopt;
}

}  // namespace vcl::platform
