// What a test server may change in the protocol core's answers. A production server installs
// none; the test stand-in (winfaxsim) installs one to make the faults a test asks for.
#pragma once

#include <cstdint>
#include <string>

namespace winfax {

// What arrives at a transport front end, told to the hook before the core answers it.
enum class Arrival : std::uint8_t { Poke, Execute };

// Asked by the protocol core (and its transport front ends) before they answer; each default
// changes nothing.
class AnswerHook {
 public:
  virtual ~AnswerHook() = default;

  // Whether a connect on topic that the core would accept is refused.
  virtual bool RefuseConnect(const std::string& topic) {
    (void)topic;
    return false;
  }
  // Whether the poke numbered `number` (counting from 1 over all conversations) is refused.
  virtual bool RefusePoke(unsigned number) {
    (void)number;
    return false;
  }
  // Whether "ReceiveFaxNow" is refused, where the core answers it itself (no macro handler).
  virtual bool RefuseMacro() { return false; }
  // A poke or an execute has arrived at a transport front end, which answers it once this
  // returns; `pokesBefore` counts the pokes the core received before it.
  virtual void Arriving(Arrival what, unsigned pokesBefore) {
    (void)what;
    (void)pokesBefore;
  }
};

}  // namespace winfax
