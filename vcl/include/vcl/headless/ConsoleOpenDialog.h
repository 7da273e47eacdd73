// The file-open dialog as a question on a console. Built on every platform.
#pragma once

#include <cstdio>
#include <optional>

#include <vcl/Dialogs.h>

namespace vcl {

// Writes the dialog's filters and a prompt to out, then reads one line from in: the path typed,
// or nothing for an empty line or the end of input (a cancel). A CR before the line end is
// dropped; every other byte is kept.
std::optional<AnsiString> AskFileNameOnConsole(const TOpenDialog& dialog, std::FILE* in,
                                               std::FILE* out);

}  // namespace vcl
