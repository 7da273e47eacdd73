// Times as the JSON output gives them: ISO 8601 in the user's local time, with its offset.
#pragma once

#include <cstdint>
#include <string>

namespace faxbridge_cli {

// Seconds since 1970 UTC as local time, "2027-01-05T09:30:00+05:30" (the offset of that moment).
std::string IsoLocalTime(std::int64_t seconds);

}  // namespace faxbridge_cli
