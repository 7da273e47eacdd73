// What cancel and alter share: one request to each job in turn, going on past a job the server
// refuses, and a line of what became of each.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace faxbridge_cli {

// Asks `request` of each job in turn. A job the server refuses (HylafaxError of kind Refused) is
// named on standard error and the next is asked; any other failure ends the run. Prints
// "job ID: DONE" for each job done, or with json one object a job: {"id": ID, DONE: true|false,
// "error": the refusal}. kExitDone, or kExitStepFailed when a job was refused.
int EachJob(const std::vector<std::string>& ids, bool json, const char* done,
            const std::function<void(const std::string& id)>& request);

}  // namespace faxbridge_cli
