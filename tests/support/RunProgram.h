// Runs a program to its end with the given arguments, standard input empty, and reads back its
// exit status, standard output and standard error.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
// winsock2.h before windows.h, which would bring the older winsock.h: a test may use both.
#include <winsock2.h>

#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "Files.h"

namespace testing_support {

// The status alone tells whether the program ended by itself; out and err are filled from the
// output files in either case, so a run that was stopped still shows what it had written.
struct ProgramRun {
  int status = -1;  // -1: it could not be started, or did not end by itself
  std::string out, err;
};

#ifdef _WIN32
// One argument on a command line as the C runtime splits it again.
inline std::string QuotedArgument(const std::string& argument) {
  // Backslashes are held back until the next character is known, since they are special only
  // before a quote.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the held backslashes are doubled and one more escapes the quote: one
    // backslash and a quote become three backslashes and a quote. Before any other character they
    // stay as they are.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows these, so they are doubled; otherwise an argument ending in a
  // backslash would escape that quote and run into the next argument.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// With `input`, standard input is a pipe that holds it and is then closed. A program still
// running after `limit` (a minute unless given) is ended.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder,
                             const std::optional<std::string>& input = std::nullopt,
                             std::chrono::milliseconds limit = std::chrono::minutes(1)) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const auto open = [&inherit](const std::filesystem::path& path, DWORD access, DWORD mode) {
    return CreateFileA(path.string().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       mode, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE in = INVALID_HANDLE_VALUE;
  if (input) {
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&in, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    DWORD written = 0;
    WriteFile(writeEnd, input->data(), static_cast<DWORD>(input->size()), &written, nullptr);
    CloseHandle(writeEnd);
  } else {
    in = open("NUL", GENERIC_READ, OPEN_EXISTING);
  }
  HANDLE out = open(folder / "stdout.txt", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = open(folder / "stderr.txt", GENERIC_WRITE, CREATE_ALWAYS);
  std::string command = QuotedArgument(program);
  for (const std::string& arg : args) command += " " + QuotedArgument(arg);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &si, &pi) != 0;
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (started) {
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(pi.hProcess, &code);
      run.status = static_cast<int>(code);
    } else {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  run.out = ReadFileBytes(folder / "stdout.txt");
  run.err = ReadFileBytes(folder / "stderr.txt");
  return run;
}
#else
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder,
                             std::chrono::milliseconds limit = std::chrono::minutes(1)) {
  ProgramRun run;
  const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    // A program still running after its limit (a minute unless given) is ended: a test never
    // hangs on it.
    int status = 0;
    pid_t ended = 0;
    for (long long waited = 0; (ended = waitpid(pid, &status, WNOHANG)) == 0 &&
                               waited < static_cast<long long>(limit.count()) / 10;
         ++waited)
      usleep(10000);
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else if (ended == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    }
  }
  run.out = ReadFileBytes(out);
  run.err = ReadFileBytes(err);
  return run;
}
#endif

}  // namespace testing_support
