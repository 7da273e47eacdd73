/*
 * Runs one request per job id and turns a refusal into output and an exit status, so one refused
 * job does not stop the rest.
 */
#include "EachJob.h"

#include <cstdio>

#include <hylafax/HylafaxError.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "Commands.h"

namespace faxbridge_cli {

int EachJob(const std::vector<std::string>& ids, bool json, const char* done,
            const std::function<void(const std::string& id)>& request) {
  int status = kExitDone;
  for (const auto& id : ids) {
    std::string refused;
    try {
      request(id);
    } catch (const hylafax::HylafaxError& error) {
      // Other kinds, such as a lost connection, would hit the next jobs too, so they go on to the
      // caller.
      if (error.ErrorKind() != hylafax::HylafaxError::Kind::Refused) throw;
      refused = error.what();
      std::fprintf(stderr, "faxbridge: %s\n", refused.c_str());
      // Later successes never reset this.
      status = kExitStepFailed;
    }
    if (json) {
      nlohmann::ordered_json object = {{"id", Cp1252ToUtf8(id)}, {done, refused.empty()}};
      if (!refused.empty()) object["error"] = Cp1252ToUtf8(refused);
      std::printf("%s\n", object.dump().c_str());
    } else if (refused.empty()) {
      std::printf("job %s: %s\n", id.c_str(), done);
    }
  }
  return status;
}

}  // namespace faxbridge_cli
