// The faxbridge command end to end: sending the worked example job to the embedded winfaxsim,
// against starting the same program for --version, i.e. what the job adds to a process start.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ScratchFolder.h"

namespace {

// Runs the faxbridge command with its output discarded; its exit status, or -1.
int RunCommand(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), FAXBRIDGE_EXE);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void BM_SendJobCommand(benchmark::State& state) {
  testing_support::ScratchFolder folder("bench-command");
  const std::string outbox = (folder.Path() / "outbox").string();
  for (auto _ : state)
    if (RunCommand({"send", "--job", FAXBRIDGE_WORKED_EXAMPLE, "--outbox", outbox}) != 0)
      state.SkipWithError("faxbridge send --job failed");
}
BENCHMARK(BM_SendJobCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_VersionCommand(benchmark::State& state) {
  for (auto _ : state)
    if (RunCommand({"--version"}) != 0) state.SkipWithError("faxbridge --version failed");
}
BENCHMARK(BM_VersionCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
