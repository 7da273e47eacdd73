// The win32 file-open dialog: the system's own, with its default options.
#include <windows.h>

#include <commdlg.h>

#include <vector>

#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>

namespace vcl::platform {

namespace {
// Room for a long path; one file is chosen at a time.
constexpr DWORD kFileNameChars = 32768;

// Description and pattern pairs, each ended by a zero, the list by another.
std::string FilterList(const TOpenDialog& dialog) {
  std::string list;
  for (const TFileFilter& f : dialog.Filters()) {
    list += f.Description;
    list += '\0';
    list += f.Pattern;
    list += '\0';
  }
  if (!list.empty()) list += '\0';
  return list;
}

AnsiString Hex(DWORD value) {
  char text[16] = {};
  wsprintfA(text, "0x%04lX", static_cast<unsigned long>(value));
  return text;
}
}  // namespace

std::optional<AnsiString> ExecuteOpenDialog(const TOpenDialog& dialog) {
  const std::string filters = FilterList(dialog);
  if (dialog.FileName().size() >= kFileNameChars)
    throw Exception("The file name is too long for the file-open dialog");
  std::vector<char> file(kFileNameChars, '\0');
  dialog.FileName().copy(file.data(), dialog.FileName().size());

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kFileNameChars;
  // Title, folder, selected filter and default extension stay the system's.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (GetOpenFileNameA(&ofn)) return AnsiString(file.data());
  const DWORD error = CommDlgExtendedError();
  if (error == 0) return std::nullopt;  // cancelled
  throw Exception("The file-open dialog failed (error " + Hex(error) + ")");
}

}  // namespace vcl::platform
