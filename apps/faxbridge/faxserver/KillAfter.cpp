#include "KillAfter.h"

#include <cctype>
#include <optional>

#include "UsageError.h"

namespace faxbridge_cli {
namespace {

constexpr long long kMostMinutes = (99 * 24 + 23) * 60 + 59;

// The minutes of the text; nullopt when it is no span or lies outside the kill time's range.
std::optional<long long> SpanMinutes(const std::string& text) {
  long long minutes = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    long long count = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) &&
           count <= kMostMinutes)
      count = count * 10 + (text[end++] - '0');
    if (end == at || count > kMostMinutes) return std::nullopt;
    // A count without a unit is minutes, and only as the whole text.
    if (end == text.size()) {
      if (at != 0) return std::nullopt;
      minutes = count;
      break;
    }
    switch (std::tolower(static_cast<unsigned char>(text[end]))) {
      case 'd':
        minutes += count * 24 * 60;
        break;
      case 'h':
        minutes += count * 60;
        break;
      case 'm':
        minutes += count;
        break;
      default:
        return std::nullopt;
    }
    if (minutes > kMostMinutes) return std::nullopt;
    at = end + 1;
  }
  if (minutes < 1 || minutes > kMostMinutes) return std::nullopt;
  return minutes;
}

}  // namespace

int KillAfterMinutes(const std::string& place, const std::string& text) {
  if (const auto minutes = SpanMinutes(text)) return static_cast<int>(*minutes);
  throw UsageError(place + ": " + text +
                   " is not a time to give up: N minutes, Nm, Nh, Nd or a sum such as 1d12h, "
                   "from 1 minute to 99 days 23 hours 59 minutes");
}

}  // namespace faxbridge_cli
