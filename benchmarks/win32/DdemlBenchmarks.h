// The DDEML job against a bare DDEML client of our own, both to the same winfaxsim.exe.
#pragma once

namespace bench {

// Registers BM_DdemlJob/N and BM_BareDdemlClient/N for 1,000 and 10,000 records; the server
// must outlive the run.
void RegisterDdemlCases();

}  // namespace bench
