// The job-wide WinFax commands that follow the recipient records.
#pragma once

#include <optional>

#include <faxbridge/OvWinFax.h>

namespace faxbridge {

// name("value")
AnsiString CommandWithValue(const char* name, const AnsiString& value);
// The lines of the list, each followed by CR LF.
AnsiString CoverText(const vcl::TStrings& lines);
// Why a value this job would put between double quotes cannot go there, as the text of an
// error box; nothing when every value can.
std::optional<AnsiString> JobValueFault(const TovWinFax& fax);

}  // namespace faxbridge
