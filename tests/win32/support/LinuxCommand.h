// A command of the Linux machine that Wine runs on, run from a test under Wine: the HylaFAX
// server's own script and tools, a file moved behind a Windows program's back. Wine starts a
// Linux program from CreateProcess but gives no handle to wait on, so the command runs in a
// shell script that writes its exit status to a file last, which is waited for with a bound.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "Files.h"

namespace testing_support {

// The Linux path of a Windows path, as Wine maps it (kernel32's wine_get_unix_file_name); empty
// where that is not Wine.
inline std::string LinuxPath(const std::filesystem::path& path) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (convert == nullptr) return {};
  char* linuxName = convert(std::filesystem::absolute(path).wstring().c_str());
  if (linuxName == nullptr) return {};
  std::string result = linuxName;
  HeapFree(GetProcessHeap(), 0, linuxName);
  return result;
}

// What a Linux command printed and its exit status.
struct LinuxRun {
  int status = -1;  // -1: it did not end in time, or could not be started
  std::string out;  // standard output and standard error together
};

// Runs `script` (sh commands; paths in it are Linux paths) in `folder` and waits up to `within`
// for it to end.
inline LinuxRun RunLinuxCommand(const std::string& script, const std::filesystem::path& folder,
                                std::chrono::seconds within = std::chrono::seconds(120)) {
  static int serial = 0;
  const std::string name =
      "linux-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  const std::filesystem::path file = folder / (name + ".sh"), out = folder / (name + ".out"),
                              status = folder / (name + ".status");
  const std::string dir = LinuxPath(folder);
  LinuxRun run;
  if (dir.empty()) return run;
  {
    std::ofstream sh(file, std::ios::binary);
    sh << "cd '" << dir << "'\n(\n"
       << script << "\n) >'" << dir << "/" << name << ".out' 2>&1 </dev/null\necho $? >'" << dir
       << "/" << name << ".tmp'\nmv '" << dir << "/" << name << ".tmp' '" << dir << "/" << name
       << ".status'\n";
  }
  std::string command = "/bin/sh " + LinuxPath(file);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return run;
  if (pi.hThread != nullptr) CloseHandle(pi.hThread);
  if (pi.hProcess != nullptr) CloseHandle(pi.hProcess);
  const auto until = std::chrono::steady_clock::now() + within;
  while (!std::filesystem::exists(status) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!std::filesystem::exists(status)) return run;
  run.status = std::atoi(ReadFileBytes(status).c_str());
  run.out = ReadFileBytes(out);
  return run;
}

}  // namespace testing_support
