// One fuzz target: runs the check its build names on each input and stops at a finding.
#include <cstdio>
#include <cstdlib>

#include "checks/FormChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const formchecks::TFormCheck* check = formchecks::FindCheck(FAXBRIDGE_FUZZ_CHECK);
  if (check == nullptr) std::abort();
  const std::string finding = check->Run({data, size});
  if (!finding.empty()) {
    std::fprintf(stderr, "finding of %s: %s\n", check->Name, finding.c_str());
    std::abort();
  }
  return 0;
}
