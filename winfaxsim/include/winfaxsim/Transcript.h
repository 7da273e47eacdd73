// The transcript: JSON Lines, one event per line, flushed as it happens.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace winfaxsim {

using ConvId = std::uint32_t;

class Transcript {
 public:
  explicit Transcript(std::ostream& out) : out_(out) {}

  void Connect(ConvId conv, const std::string& service, const std::string& topic, bool accepted);
  // `fault` names what was wrong with data refused as it arrived; empty for none.
  void Poke(ConvId conv, const std::string& item, const std::string& text, bool accepted,
            const std::string& fault = {});
  void Execute(ConvId conv, const std::string& command, bool accepted,
               const std::string& fault = {});
  void Disconnect(ConvId conv);
  void JobHandedOver(ConvId conv, const std::string& file);
  void JobDiscarded(ConvId conv, const std::string& reason);
  // A job to hand over that could not be written to the outbox.
  void JobFailed(ConvId conv, const std::string& reason);

 private:
  void Line(ConvId conv, const std::string& event, const std::string& rest);
  std::ostream& out_;
};

}  // namespace winfaxsim
