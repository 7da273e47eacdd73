// The fuzz targets' checks on the inputs kept for them: their seeds, and every input that once
// failed a check (fuzzcases/<check>/), so that what a fuzzer found stays mended.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files.h"
#include "FormChecks.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& check) {
  std::vector<fs::path> inputs;
  for (const fs::path& folder :
       {fs::path(FAXBRIDGE_FUZZ_SEEDS_DIR), fs::path(FAXBRIDGE_FUZZ_CASES_DIR)})
    if (fs::is_directory(folder / check))
      for (const fs::path& file : testing_support::FilesIn(folder / check)) inputs.push_back(file);
  return inputs;
}

TEST(FormFuzzCases, EveryKeptInputPassesItsCheck) {
  for (const formchecks::TFormCheck& check : formchecks::AllChecks()) {
    SCOPED_TRACE(check.Name);
    const std::vector<fs::path> inputs = InputsOf(check.Name);
    EXPECT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
      const std::string bytes = testing_support::ReadFileBytes(input);
      EXPECT_EQ(check.Run({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}), "")
          << input.string();
    }
  }
}

}  // namespace
