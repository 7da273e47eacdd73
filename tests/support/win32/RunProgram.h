// RunProgram on Windows: CreateProcess, its output into files of the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// winsock2.h before windows.h, which would bring the older winsock.h: a test may use both.
#include <winsock2.h>

#include <windows.h>

#include "../Files.h"
#include "../RunProgram.h"

namespace testing_support {

// One argument on a command line as the C runtime splits it again.
inline std::string QuotedArgument(const std::string& argument) {
  // The argument is quoted whether it needs it or not, so an empty one or one with spaces still
  // arrives as a single argument.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean: the C runtime takes
    // them literally unless a quote follows. So a\b stays as it is, while one backslash before a
    // quote becomes 1 * 2 + 1 = 3 backslashes and the quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// With `input`, standard input is a pipe that holds it and is then closed.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder,
                             const std::optional<std::string>& input = std::nullopt) {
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
    // The child must not inherit the write end: its own copy would keep the pipe open, and it
    // would wait for more input instead of reaching the end.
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
  // Handle inheritance is on, as the three standard handles reach the child that way.
  const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &si, &pi) != 0;
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (started) {
    // The exit code is stored only for a program that ended within the minute; otherwise
    // run.status keeps its initial value.
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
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

}  // namespace testing_support
