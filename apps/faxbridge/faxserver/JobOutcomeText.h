// What became of a server job, as status --job, send --wait and the transmission report show it:
// lines of a label and a value, and the same as JSON.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <hylafax/Client.h>
#include <nlohmann/json.hpp>

namespace faxbridge_cli {

// "sent", "failed" or, for a job not finished, "unfinished".
std::string ResultName(const hylafax::JobOutcome& outcome);
// A local time with its offset for people: "2027-01-05 09:30:00+05:30".
std::string ShownLocalTime(std::int64_t seconds);

// The result, pages sent of the total, number, receiver (CSI), sender, when the call began and
// how long it took, and a failure's reason; the server's text as it sends it (code page 1252).
std::vector<std::pair<std::string, std::string>> OutcomeLines(const hylafax::JobOutcome& outcome);
// The same as JSON (snake_case keys, text in UTF-8, ISO 8601 times with their offset; null for
// what is not known): result, pages_sent, pages_total, number, receiver, sender, call_start,
// call_seconds, ended, reason, dials, tries, signal_rate, data_format, comm_id.
nlohmann::ordered_json OutcomeJson(const hylafax::JobOutcome& outcome);

}  // namespace faxbridge_cli
