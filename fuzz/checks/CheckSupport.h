// Helpers of the form checks: running a step that may be refused, bytes of streams.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <vcl/Classes.h>

namespace formchecks::detail {

using TBytes = std::string;

inline TBytes BytesOf(std::span<const std::uint8_t> data) {
  return TBytes(reinterpret_cast<const char*>(data.data()), data.size());
}
inline std::span<const std::uint8_t> SpanOf(const TBytes& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The message of the read error (any vcl::Exception) a step was refused with; nothing when it
// passed. Other exceptions pass on: they are findings.
inline std::optional<std::string> Refusal(const std::function<void()>& step) {
  try {
    step();
  } catch (const vcl::Exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// What a conversion leaves in out from a fresh memory stream holding `prefix`, positioned at
// its end, after converting all of in.
struct TConverted {
  std::optional<std::string> refusal;
  TBytes out;                // everything out holds, the prefix included
  std::int64_t outPosition;  // where out was left
  std::int64_t inPosition;   // where in was left
};
TConverted Convert(void (*convert)(vcl::TStream&, vcl::TStream&), const TBytes& in,
                   const TBytes& prefix = "");

// Runs a check, turning any exception that leaves it into a finding.
std::string Guarded(const std::function<std::string()>& check);

}  // namespace formchecks::detail
