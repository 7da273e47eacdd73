/*
 * Refuses a date only when the one or two digits before its first separator make a number over 12.
 */
#include "DateToSend.h"

namespace faxbridge_cli {

std::optional<std::string> DateToSendFault(const std::string& date) {
  const std::size_t separator = date.find_first_of("/-.");
  // "2024-01-05" has its separator at 4 and passes unjudged; "13/1/24" has it at 2 and gives month
  // 13.
  if (separator == 0 || separator == std::string::npos || separator > 2) return std::nullopt;
  int month = 0;
  for (std::size_t i = 0; i < separator; ++i) {
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
    month = month * 10 + (date[i] - '0');
  }
  if (month <= 12) return std::nullopt;
  return std::to_string(month) + " is no month: the date is month/day/year, as WinFax's is (\"" +
         date + "\")";
}

}  // namespace faxbridge_cli
