// Runs of the built faxbridge command.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace testing_support {

inline ProgramRun Faxbridge(const std::vector<std::string>& args,
                            const std::filesystem::path& folder) {
  return RunProgram(FAXBRIDGE_EXE, args, folder);
}

}  // namespace testing_support
