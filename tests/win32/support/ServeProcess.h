// faxbridge.exe serve run as a separate process for one test: started on an outbox, awaited
// until it serves, stopped as Ctrl+C would or killed, its standard error and log read back.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Files.h"

namespace testing_support {

class ServeProcess {
 public:
  // Runs `faxbridge serve --outbox OUTBOX --log LOG ARGUMENTS` with its standard error in
  // `errFile`, and waits until it serves or ends.
  ServeProcess(const std::filesystem::path& outbox, const std::filesystem::path& log,
               const std::vector<std::string>& arguments, std::filesystem::path errFile)
      : ServeProcess(Command(outbox, log, arguments), log, std::move(errFile)) {}
  // Runs the command line `command` as it is, as Windows runs an entry of the Run key at logon;
  // `log` is the file its --log names.
  ServeProcess(std::string command, const std::filesystem::path& log, std::filesystem::path errFile)
      : log_(log), err_file_(std::move(errFile)) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE err = CreateFileA(err_file_.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = err;
    si.hStdError = err;
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &si, &process_) != 0;
    CloseHandle(err);
    if (!started_) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      if (Err().find("serving FAXMNG32") != std::string::npos) {
        serving_ = true;
        return;
      }
      if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) return;
    }
  }
  ~ServeProcess() {
    if (process_.hProcess != nullptr) Kill();
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  bool Serving() const { return serving_; }

  // Asks it to stop as Ctrl+C does (a quit message to its DDE thread) and waits; its exit code,
  // or -1 when it did not end by itself.
  int Stop() {
    if (process_.hProcess == nullptr) return code_;
    PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
    return Wait(30000);
  }
  // Waits for it to end by itself; its exit code, or -1 (it is then killed).
  int Wait(DWORD ms) {
    if (process_.hProcess == nullptr) return code_;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process_.hProcess, &code);
    } else {
      TerminateProcess(process_.hProcess, 3);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    Close();
    code_ = static_cast<int>(code);
    return code_;
  }
  // Ends it abruptly, as a crash or the task manager would.
  void Kill() {
    if (process_.hProcess == nullptr) return;
    TerminateProcess(process_.hProcess, 3);
    WaitForSingleObject(process_.hProcess, 5000);
    Close();
    code_ = 3;
  }

  std::string Err() const { return ReadFileBytes(err_file_); }
  std::string Log() const { return ReadFileBytes(log_); }

 private:
  void Close() {
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
  }
  static std::string Command(const std::filesystem::path& outbox, const std::filesystem::path& log,
                             const std::vector<std::string>& arguments) {
    std::string command = "\"" + WindowsPath(FAXBRIDGE_EXE) + "\" serve --outbox \"" +
                          outbox.string() + "\" --log \"" + log.string() + "\"";
    for (const std::string& a : arguments) command += " \"" + a + "\"";
    return command;
  }
  static std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  std::filesystem::path log_, err_file_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  bool serving_ = false;
  int code_ = -1;
};

}  // namespace testing_support
