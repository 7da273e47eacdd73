// winfaxsim.exe started for the benchmarks and stopped after them.
#include "WinFaxSimServer.h"

namespace bench {
namespace {

// A Linux path as a Windows program sees it under Wine (Z: is the root).
std::string WindowsPath(std::string path) {
  // "/tmp/a" becomes "Z:\tmp\a"; a relative path only has its slashes turned.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace

WinFaxSimServer::WinFaxSimServer(const std::filesystem::path& folder) {
  // The process id keeps benchmark processes running at the same time from sharing one event.
  const std::string event = "faxbridge-bench-ready-" + std::to_string(GetCurrentProcessId());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
  if (ready == nullptr) return;
  std::string command = "\"" + WindowsPath(WINFAXSIM_EXE) + "\" --transcript \"" +
                        (folder / "transcript.jsonl").string() + "\" --outbox \"" +
                        (folder / "outbox").string() + "\" --ready-event " + event;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &process_) != 0) {
    // Waiting on the process as well ends the wait early if the server exits; that returns
    // WAIT_OBJECT_0 + 1, so only the ready event counts as started.
    HANDLE waits[] = {ready, process_.hProcess};
    started_ = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
  }
  CloseHandle(ready);
}

WinFaxSimServer::~WinFaxSimServer() {
  // The handle stays null when no process was created, and there is nothing to end.
  if (process_.hProcess == nullptr) return;
  PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
  if (WaitForSingleObject(process_.hProcess, 15000) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone, so its end is waited for too.
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

}  // namespace bench
