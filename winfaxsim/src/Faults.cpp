/*
 * Matches a connect's topic against the one set to be refused; the size check keeps std::equal
 * inside topic.
 */
#include <winfaxsim/Faults.h>

#include <algorithm>
#include <cctype>

namespace winfaxsim {

bool FaultHook::RefuseConnect(const std::string& topic) {
  const std::string& refused = faults_.refuseConnectTopic;
  // DDE names compare without regard to case.
  return !refused.empty() && refused.size() == topic.size() &&
         std::equal(refused.begin(), refused.end(), topic.begin(), [](char a, char b) {
           // A negative char would be undefined behaviour in tolower, hence the cast.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace winfaxsim
