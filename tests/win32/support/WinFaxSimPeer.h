// winfaxsim.exe as the link suite's peer, over the platform's DDEML: the faults become its
// options.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vcl/DdeMan.h>

#include "WinFaxPeer.h"
#include "WinFaxSimProcess.h"

namespace testing_support {

class WinFaxSimPeer : public WinFaxPeer {
 public:
  bool Start(const winfaxsim::Faults& faults) override {
    std::string options;
    if (!faults.refuseConnectTopic.empty())
      options += " --refuse-connect " + faults.refuseConnectTopic;
    if (faults.refusePoke != 0) options += " --refuse-poke " + std::to_string(faults.refusePoke);
    if (faults.refuseMacro) options += " --refuse-macro";
    if (faults.answerDelayMs != 0) options += " --delay " + std::to_string(faults.answerDelayMs);
    if (faults.exitAfterPokes != 0)
      options += " --exit-after-pokes " + std::to_string(faults.exitAfterPokes);
    process_ = std::make_unique<WinFaxSimProcess>(options);
    return process_->Started();
  }

  // Once the transcript has stopped growing: a disconnect and the job it hands over reach the
  // server after the client's call has returned. The server writes pokes out with the next
  // event of another kind, so a connect on a topic of our own, which it refuses, comes first;
  // its line is left out.
  std::vector<std::string> Transcript() override {
    if (!process_) return {};
    {
      vcl::TDdeClientConv flush(nullptr);
      flush.SetLink("FAXMNG32", kFlushTopic);
    }
    Settle();
    std::vector<std::string> lines;
    for (std::string& line : process_->Transcript())
      if (line.find(kFlushTopic) == std::string::npos) lines.push_back(std::move(line));
    return lines;
  }
  std::vector<std::string> OutboxFiles() override {
    if (!process_) return {};
    Settle();
    return process_->OutboxFiles();
  }

 private:
  static constexpr const char* kFlushTopic = "faxbridge-test-flush";

  void Settle() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    std::string before = process_->TranscriptBytes();
    auto quietSince = steady_clock::now();
    while (steady_clock::now() < deadline && steady_clock::now() - quietSince < milliseconds(150)) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      std::this_thread::sleep_for(milliseconds(10));
      std::string now = process_->TranscriptBytes();
      if (now != before) {
        before = std::move(now);
        quietSince = steady_clock::now();
      }
    }
  }

  std::unique_ptr<WinFaxSimProcess> process_;
};

}  // namespace testing_support
