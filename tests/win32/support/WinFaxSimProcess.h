// winfaxsim.exe run as a separate process for one test: started, awaited, stopped, read back.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Files.h"

namespace testing_support {

class WinFaxSimProcess {
 public:
  // Starts winfaxsim.exe with the given extra arguments and waits until its service is up.
  explicit WinFaxSimProcess(const std::string& arguments = "") {
    const auto stamp = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial_);
    folder_ = std::filesystem::temp_directory_path() / ("faxbridge-winfaxsim-" + stamp);
    std::filesystem::create_directories(folder_);
    const std::string event = "faxbridge-winfaxsim-ready-" + stamp;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    std::string command = "\"" + WindowsPath(WINFAXSIM_EXE) + "\" --transcript \"" +
                          (folder_ / "transcript.jsonl").string() + "\" --outbox \"" +
                          (folder_ / "outbox").string() + "\" --ready-event " + event + " " +
                          arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &process_) != 0;
    if (started_) {
      HANDLE waits[] = {ready, process_.hProcess};
      started_ = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
    }
    CloseHandle(ready);
  }

  ~WinFaxSimProcess() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool Started() const { return started_; }
  HANDLE Process() const { return process_.hProcess; }

  // Asks it to stop and waits; true when it ended by itself with exit code 0.
  bool Stop() {
    if (process_.hProcess == nullptr) return stopped_cleanly_;
    PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
    DWORD code = 1;
    if (WaitForSingleObject(process_.hProcess, 15000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process_.hProcess, &code);
      stopped_cleanly_ = code == 0;
    } else {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    return stopped_cleanly_;
  }

  // Ends it abruptly, as a crash would.
  void Kill() {
    if (process_.hProcess == nullptr) return;
    TerminateProcess(process_.hProcess, 3);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
  }

  std::vector<std::string> Transcript() const {
    return ReadFileLines(folder_ / "transcript.jsonl");
  }
  std::string TranscriptBytes() const { return ReadFileBytes(folder_ / "transcript.jsonl"); }
  // The outbox folder it was given; made when the first job arrives.
  std::filesystem::path OutboxFolder() const { return folder_ / "outbox"; }
  std::vector<std::string> OutboxFiles() const { return FileNamesIn(folder_ / "outbox"); }
  std::string ReadOutbox(const std::string& name) const {
    return ReadFileBytes(folder_ / "outbox" / name);
  }

  // Conversations the transcript shows accepted and not yet ended.
  static std::set<std::string> OpenConversations(const std::vector<std::string>& lines) {
    std::set<std::string> open;
    for (const std::string& line : lines) {
      const std::string conv = line.substr(0, line.find(','));
      if (line.find("\"event\":\"connect\"") != std::string::npos &&
          line.find("\"accepted\":true") != std::string::npos)
        open.insert(conv);
      if (line.find("\"event\":\"disconnect\"") != std::string::npos) open.erase(conv);
    }
    return open;
  }

 private:
  // A Linux path as a Windows program sees it under Wine (Z: is the root).
  static std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  static inline int serial_ = 0;
  std::filesystem::path folder_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  bool stopped_cleanly_ = false;
};

}  // namespace testing_support
