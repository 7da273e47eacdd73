// What answers the component in the link suite: WinFax's stand-in, started with faults or not
// at all, read back through its transcript and outbox. The in-process peer is here; the
// winfaxsim.exe peer over real DDEML is in tests/win32/support/WinFaxSimPeer.h.
#pragma once

#include <string>
#include <vector>

#include <winfax/Service.h>
#include <winfaxsim/Faults.h>

#include "SimulatedWinFax.h"

namespace testing_support {

class WinFaxPeer {
 public:
  virtual ~WinFaxPeer() = default;
  // Starts the server with these faults; false when it could not be started.
  virtual bool Start(const winfaxsim::Faults& faults) = 0;
  // What the server has seen so far, one JSON line an event.
  virtual std::vector<std::string> Transcript() = 0;
  // The names of the job files it wrote.
  virtual std::vector<std::string> OutboxFiles() = 0;
};

// The in-process winfaxsim on a broker of the test's own, installed as the DDE transport.
class InProcessPeer : public WinFaxPeer {
 public:
  bool Start(const winfaxsim::Faults& faults) override {
    winfax_.Start(faults);
    return true;
  }
  std::vector<std::string> Transcript() override { return winfax_.Transcript(); }
  std::vector<std::string> OutboxFiles() override { return winfax_.OutboxFiles(); }

 private:
  SimulatedWinFax winfax_;
};

}  // namespace testing_support
