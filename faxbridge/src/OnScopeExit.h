// Runs a clean-up on every way out of a scope, a throwing call included.
#pragma once

#include <utility>

namespace faxbridge {

template <class F>
class OnScopeExit {
 public:
  explicit OnScopeExit(F cleanUp) : clean_up_(std::move(cleanUp)) {}
  ~OnScopeExit() { clean_up_(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  F clean_up_;
};

}  // namespace faxbridge
