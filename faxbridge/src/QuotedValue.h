// Values that go between double quotes in a WinFax command.
#pragma once

#include <optional>

#include <vcl/SysUtils.h>

namespace faxbridge {

// Appends value between double quotes, unchanged.
void AppendQuoted(vcl::AnsiString& out, const vcl::AnsiString& value);

// Why value cannot go between double quotes (its first double quote or NUL byte), as the text
// of an error box naming the property; nothing when it can. A NUL would cut the zero-terminated
// command short.
std::optional<vcl::AnsiString> QuotedValueFault(const vcl::AnsiString& propertyName,
                                                const vcl::AnsiString& value);

}  // namespace faxbridge
