// The faxbridge command end to end: sending the worked example job to the embedded winfaxsim,
// against starting the same program for --version, i.e. what the job adds to a process start;
// and `send --job` of 65,535 recipients against a host sending the same job through the API
// (ApiJobHost.cpp), each a process, in time and in the most memory it held.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SampleRecipients.h"
#include "ScratchFolder.h"

namespace {

// Runs a program with its output discarded; its exit status, or -1. With maxRss, the most
// memory it held (its resident set, in bytes).
int RunProgram(std::vector<std::string> arguments, double* maxRss = nullptr) {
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
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  if (maxRss) *maxRss = static_cast<double>(usage.ru_maxrss) * 1024;
  return WEXITSTATUS(status);
}

// Runs the faxbridge command with its output discarded; its exit status, or -1.
int RunCommand(std::vector<std::string> arguments, double* maxRss = nullptr) {
  arguments.insert(arguments.begin(), FAXBRIDGE_EXE);
  return RunProgram(std::move(arguments), maxRss);
}

// Times a job of n recipients sent by run (a process each time), with the most memory it held.
template <class Run>
void TimeJobProcess(benchmark::State& state, Run run) {
  testing_support::ScratchFolder folder("bench-large-job");
  const auto n = static_cast<int>(state.range(0));
  const std::string job = (folder.Path() / "job.json").string();
  {
    std::ofstream out(job, std::ios::binary);
    bench::WriteJobFile(out, n);
  }
  double maxRss = 0;
  int i = 0;
  for (auto _ : state) {
    // A fresh outbox and transcript each time, as a new job of its own.
    const std::string outbox = (folder.Path() / ("outbox-" + std::to_string(i))).string();
    const std::string transcript = (folder.Path() / ("transcript-" + std::to_string(i++))).string();
    double rss = 0;
    if (run(job, n, outbox, transcript, &rss) != 0) state.SkipWithError("the job failed");
    maxRss = std::max(maxRss, rss);
    state.PauseTiming();
    std::error_code error;
    std::filesystem::remove_all(outbox, error);
    std::filesystem::remove(transcript, error);
    state.ResumeTiming();
  }
  state.counters["max_rss_bytes"] = maxRss;
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SendJobFileCommand(benchmark::State& state) {
  TimeJobProcess(state, [](const std::string& job, int, const std::string& outbox,
                           const std::string& transcript, double* rss) {
    return RunCommand({"send", "--job", job, "--transcript", transcript, "--outbox", outbox}, rss);
  });
}
BENCHMARK(BM_SendJobFileCommand)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SendJobThroughApi(benchmark::State& state) {
  TimeJobProcess(state, [](const std::string&, int n, const std::string& outbox,
                           const std::string& transcript, double* rss) {
    return RunProgram({FAXBRIDGE_BENCH_API_JOB, std::to_string(n), outbox, transcript}, rss);
  });
}
BENCHMARK(BM_SendJobThroughApi)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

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
