// Every process a Windows suite starts ends when the suite's process ends, however that ends: a
// crash or a timeout leaves no child behind (a serve holding its outbox lock, a stand-in
// holding its DDE service). The suite's process joins a job that kills its processes once its
// last handle closes; the processes it starts join with it, and the one handle, never
// inherited, closes when the suite's process ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {
class SuiteJob : public ::testing::Environment {
 public:
  void SetUp() override {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr &&
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
        AssignProcessToJobObject(job, GetCurrentProcess()))
      return;  // the handle stays open for the process's life: closing it would end the suite
    // Already in a job that does not nest (a suite started by a suite): its children end with
    // that job.
    std::fprintf(stderr, "note: the suite's children are in no job of its own (error %lu)\n",
                 GetLastError());
    if (job != nullptr) CloseHandle(job);
  }
};

[[maybe_unused]] ::testing::Environment* const kSuiteJob =
    ::testing::AddGlobalTestEnvironment(new SuiteJob);
}  // namespace
