// The faults the stand-in can be told to make, and the answer hook that makes them.
#pragma once

#include <string>

#include <winfax/AnswerHook.h>

namespace winfaxsim {

// Faults the stand-in makes when told to.
struct Faults {
  std::string refuseConnectTopic;  // refuse every connect on this topic; empty: none
  unsigned refusePoke = 0;         // refuse the Nth poke received (from 1); 0: none
  bool refuseMacro = false;        // refuse "ReceiveFaxNow"
  // Slow and fatal faults, made by winfaxsim.exe's DDEML front end only:
  unsigned answerDelayMs = 0;   // answer each poke and execute only after this long
  unsigned exitAfterPokes = 0;  // answer this many pokes, then exit abruptly at the next; 0: never
};

// The refusals of Faults, made through the protocol core's answer hook.
class FaultHook : public winfax::AnswerHook {
 public:
  // Makes the faults given.
  explicit FaultHook(Faults faults) : faults_(std::move(faults)) {}

  // Refuses a connect on the topic Faults names.
  bool RefuseConnect(const std::string& topic) override;
  // Refuses the poke Faults numbers.
  bool RefusePoke(unsigned number) override { return number == faults_.refusePoke; }
  // Refuses "ReceiveFaxNow" when Faults says so.
  bool RefuseMacro() override { return faults_.refuseMacro; }

  // The faults it makes.
  const Faults& Made() const { return faults_; }

 private:
  Faults faults_;
};

}  // namespace winfaxsim
