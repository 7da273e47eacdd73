// RunProgram on POSIX: fork and exec, its output into files of the folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../Files.h"
#include "../RunProgram.h"

namespace testing_support {

// How the program runs: by default standard input is empty and standard output and error go to
// stdout.txt and stderr.txt in the folder, which ProgramRun holds.
struct ProgramSetup {
  bool inheritInput = false;     // this process's standard input (a terminal, say)
  bool inheritOutput = false;    // this process's standard output; ProgramRun::out stays empty
  bool inheritError = false;     // this process's standard error; ProgramRun::err stays empty
  std::filesystem::path output;  // standard output to this file instead (/dev/full, say), unread
  long fileSizeLimit = 0;  // bytes a file it writes may grow to, a write past it EFBIG; 0: none
  std::chrono::milliseconds limit = std::chrono::minutes(1);  // then the program is ended
};

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder, const ProgramSetup& setup = {}) {
  ProgramRun run;
  const bool outputKept = !setup.inheritOutput && setup.output.empty();
  const std::string out =
      setup.output.empty() ? (folder / "stdout.txt").string() : setup.output.string();
  const std::string err = (folder / "stderr.txt").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // A byte on this pipe, closed by a successful exec, says the program could not be started.
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only what may run between fork and exec.
    const auto fail = [&started] {
      const char failed = 1;
      (void)!write(started[1], &failed, 1);
      _exit(127);
    };
    const auto redirect = [&fail](const char* path, int flags, int stream) {
      const int opened = open(path, flags, 0644);
      if (opened < 0 || dup2(opened, stream) < 0) fail();
      close(opened);
    };
    constexpr int kWritten = O_WRONLY | O_CREAT | O_TRUNC;
    if (!setup.inheritInput) redirect("/dev/null", O_RDONLY, STDIN_FILENO);
    if (!setup.inheritOutput) redirect(out.c_str(), kWritten, STDOUT_FILENO);
    if (!setup.inheritError) redirect(err.c_str(), kWritten, STDERR_FILENO);
    if (setup.fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
      const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                         static_cast<rlim_t>(setup.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(program.c_str(), argv.data());
    fail();
  }
  close(started[1]);
  char failed = 0;
  const bool ran = pid > 0 && read(started[0], &failed, 1) == 0;
  close(started[0]);
  if (pid > 0) {
    // A program still running after a minute is ended: a test never hangs on it.
    const auto deadline = std::chrono::steady_clock::now() + setup.limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      usleep(10000);
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else if (ran && ended == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    }
  }
  if (outputKept) run.out = ReadFileBytes(out);
  if (!setup.inheritError) run.err = ReadFileBytes(err);
  return run;
}

}  // namespace testing_support
