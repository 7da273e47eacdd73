// The processes a suite starts: they end with the suite's process, and one that crashes ends
// by itself instead of waiting in a crash dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kPidFileVariable = "FAXBRIDGE_CHILD_PID_FILE";
constexpr DWORD kLongWaitMs = 60000;  // longer than any test waits for these children

// This program run again with one of the disabled tests below; null when it cannot start.
HANDLE StartThisProgram(const char* test) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command =
      std::string("\"") + self + "\" --gtest_also_run_disabled_tests --gtest_filter=" + test;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

std::string TempFile(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name + "-" + std::to_string(GetCurrentProcessId());
}

// The number the file holds, once it holds one; 0 when it does not in time.
DWORD NumberIn(const std::string& file, HANDLE writer) {
  for (int tries = 0; tries < 500; ++tries) {
    if (FILE* f = std::fopen(file.c_str(), "r")) {
      unsigned long n = 0;
      const int read = std::fscanf(f, "%lu", &n);
      std::fclose(f);
      if (read == 1 && n != 0) return static_cast<DWORD>(n);
    }
    if (WaitForSingleObject(writer, 20) == WAIT_OBJECT_0) return 0;
  }
  return 0;
}

TEST(ChildProcesses, EndWithTheProcessThatStartedThem) {
  const std::string pidFile = TempFile("faxbridge-grandchild");
  DeleteFileA(pidFile.c_str());
  SetEnvironmentVariableA(kPidFileVariable, pidFile.c_str());
  HANDLE child = StartThisProgram("ChildProcess.DISABLED_StartsAChildThatWaits");
  SetEnvironmentVariableA(kPidFileVariable, nullptr);
  ASSERT_NE(child, nullptr) << GetLastError();
  const DWORD grandchildId = NumberIn(pidFile, child);
  HANDLE grandchild = grandchildId != 0
                          ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, grandchildId)
                          : nullptr;
  // Ended abruptly, as a crash or ctest's timeout ends a suite.
  TerminateProcess(child, 3);
  WaitForSingleObject(child, 5000);
  CloseHandle(child);
  DeleteFileA(pidFile.c_str());
  ASSERT_NE(grandchild, nullptr) << "the child started no process";
  const DWORD ended = WaitForSingleObject(grandchild, 10000);
  if (ended != WAIT_OBJECT_0) TerminateProcess(grandchild, 3);
  CloseHandle(grandchild);
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the grandchild outlived its parent";
}

TEST(ChildProcesses, OneThatCrashesEndsByItself) {
  HANDLE child = StartThisProgram("ChildProcess.DISABLED_Crashes");
  ASSERT_NE(child, nullptr) << GetLastError();
  const DWORD ended = WaitForSingleObject(child, 30000);
  DWORD code = 0;
  if (ended != WAIT_OBJECT_0) TerminateProcess(child, 3);
  GetExitCodeProcess(child, &code);
  CloseHandle(child);
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the crashed process waits (a crash dialog?)";
  EXPECT_NE(code, 0u);
}

// Run by the tests above in processes of their own.
TEST(ChildProcess, DISABLED_StartsAChildThatWaits) {
  const char* pidFile = std::getenv(kPidFileVariable);
  ASSERT_NE(pidFile, nullptr);
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self +
                        "\" --gtest_also_run_disabled_tests "
                        "--gtest_filter=ChildProcess.DISABLED_Waits";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  if (FILE* f = std::fopen(pidFile, "w")) {
    std::fprintf(f, "%lu\n", process.dwProcessId);
    std::fclose(f);
  }
  WaitForSingleObject(process.hProcess, kLongWaitMs);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST(ChildProcess, DISABLED_Waits) { Sleep(kLongWaitMs); }

TEST(ChildProcess, DISABLED_Crashes) {
  void (*volatile nowhere)() = nullptr;
  nowhere();
}

}  // namespace
