// serve started at logon: its entry under the user's Run key (Windows), as the command line that
// started this one, less --install-autostart.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace faxbridge_cli {

// The entry's name under the Run key.
inline constexpr const wchar_t* kAutostartEntry = L"faxbridge serve";

// serve's arguments as the entry gives them at logon: --install-autostart dropped and the value
// of each option in `pathOptions` ("--outbox DIR" or "--outbox=DIR") made `absolute`, since the
// entry does not start in this folder.
std::vector<std::wstring> AutostartArguments(
    const std::vector<std::wstring>& arguments, const std::vector<std::wstring>& pathOptions,
    const std::function<std::wstring(const std::wstring&)>& absolute);

// A command line that gives the program back `arguments` as Windows' C runtime splits it: the
// program's path in quotes, each argument in quotes where it holds a blank or a quote, with
// the backslashes before a quote doubled.
std::wstring QuotedCommandLine(const std::wstring& program,
                               const std::vector<std::wstring>& arguments);

// Writes the entry: this program, run with the arguments this process was given
// (AutostartArguments); returns the command line written. A std::runtime_error naming the key
// when it cannot be written; a UsageError where there is no Run key (not Windows).
std::wstring InstallAutostart(const std::vector<std::wstring>& pathOptions);

// Removes the entry; false when there was none. Errors as InstallAutostart.
bool RemoveAutostart();

}  // namespace faxbridge_cli
