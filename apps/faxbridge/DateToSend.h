// The date to send as WinFax reads it: month/day/year. A date whose first number is over 12
// is no month, most often a day/month/year date: it is refused rather than sent.
#pragma once

#include <optional>
#include <string>

namespace faxbridge_cli {

// Why date cannot be a date to send ("13 is no month: ..."); nullopt when its month (the number
// before the first / - or .) is 1 to 12, or it has no such number (WinFax judges the rest).
std::optional<std::string> DateToSendFault(const std::string& date);

}  // namespace faxbridge_cli
