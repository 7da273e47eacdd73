// The job-wide WinFax commands that follow the recipient records.
#pragma once

#include <optional>
#include <vector>

#include <faxbridge/OvWinFax.h>

namespace faxbridge {

// name("value")
AnsiString CommandWithValue(const char* name, const AnsiString& value);
// The lines of the list, each followed by CR LF.
AnsiString CoverText(const vcl::TStrings& lines);
// The commands that follow the recipient records, in the order they are poked.
std::vector<AnsiString> JobSettingCommands(const TovWinFax& fax);

// Why a value this job would put between double quotes cannot go there, as the text of an
// error box; nothing when every value can.
std::optional<AnsiString> JobValueFault(const TovWinFax& fax);

}  // namespace faxbridge
