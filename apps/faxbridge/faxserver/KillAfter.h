// --kill-after (and a job file's "kill_after"): how long after its time to send the server gives
// a job up.
#pragma once

#include <string>

namespace faxbridge_cli {

// The minutes of a span of days, hours and minutes: a whole number of minutes ("90"), or counts
// each with its unit, in either case ("90m", "3h", "2D", "1d12h30m"); from 1 minute to 99 days
// 23 hours 59 minutes, the most the server's kill time holds. UsageError naming place (the
// option, or the job file's key) for any other text.
int KillAfterMinutes(const std::string& place, const std::string& text);

}  // namespace faxbridge_cli
