// Runs of the built faxbridge command.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace testing_support {

// Line ends as LF, whatever the platform writes.
inline ProgramRun Faxbridge(const std::vector<std::string>& args,
                            const std::filesystem::path& folder) {
  ProgramRun run = RunProgram(FAXBRIDGE_EXE, args, folder);
  std::erase(run.out, '\r');
  std::erase(run.err, '\r');
  return run;
}

}  // namespace testing_support
