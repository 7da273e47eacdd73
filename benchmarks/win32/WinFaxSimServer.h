// winfaxsim.exe as the server of the DDEML benchmarks: started once, ended by its handle.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace bench {

class WinFaxSimServer {
 public:
  // Starts winfaxsim.exe with its transcript and outbox in `folder` and waits until its
  // service is registered.
  explicit WinFaxSimServer(const std::filesystem::path& folder);
  // Asks it to quit, and ends it when it does not within 15 seconds.
  ~WinFaxSimServer();
  WinFaxSimServer(const WinFaxSimServer&) = delete;
  WinFaxSimServer& operator=(const WinFaxSimServer&) = delete;

  bool Started() const { return started_; }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

}  // namespace bench
