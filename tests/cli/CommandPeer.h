// What answers one run of the faxbridge command: natively the embedded winfaxsim writing its
// transcript and outbox to a folder; on Windows winfaxsim.exe over real DDE.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Files.h"
#include "RunProgram.h"
#include "ScratchFolder.h"
#ifdef _WIN32
#include "WinFaxSimProcess.h"
#endif

namespace testing_support {

// A folder of one test's own, removed with it.
class TestFolder : public ScratchFolder {
 public:
  TestFolder() : ScratchFolder("cli-test") {}
};

class CommandPeer {
 public:
  // running: false for a WinFax that is not running.
  explicit CommandPeer(bool running = true) : running_(running) {
#ifdef _WIN32
    if (running_) process_ = std::make_unique<WinFaxSimProcess>();
#endif
  }

  bool Started() const {
#ifdef _WIN32
    return !running_ || process_->Started();
#else
    return true;
#endif
  }

  // The options that make the command use this peer.
  std::vector<std::string> Options() const {
#ifdef _WIN32
    return {};
#else
    if (!running_) return {"--dde"};
    return {"--embedded", "--transcript", (folder_.Path() / "transcript.jsonl").string(),
            "--outbox", (folder_.Path() / "outbox").string()};
#endif
  }

  std::vector<std::string> Transcript() const {
#ifdef _WIN32
    return process_ ? process_->Transcript() : std::vector<std::string>{};
#else
    return ReadFileLines(folder_.Path() / "transcript.jsonl");
#endif
  }

  std::vector<std::string> OutboxFiles() const {
#ifdef _WIN32
    return process_ ? process_->OutboxFiles() : std::vector<std::string>{};
#else
    return FileNamesIn(folder_.Path() / "outbox");
#endif
  }

 private:
  bool running_;
  TestFolder folder_;
#ifdef _WIN32
  std::unique_ptr<WinFaxSimProcess> process_;
#endif
};

}  // namespace testing_support
