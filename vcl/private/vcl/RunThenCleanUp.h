// A clean-up that runs on every path out of an operation and can fail without ending the
// process: the form to use wherever a destructor would otherwise run a call that may throw.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace vcl {

// Runs op(), then cleanUp(), and returns what op returned.
// - cleanUp runs exactly once, whether op returns or throws.
// - When op throws, its exception passes to the caller once cleanUp has run.
// - When cleanUp throws, its exception passes to the caller (op's result is dropped).
// - When both throw, the caller gets op's exception, the first one; cleanUp's is dropped.
template <class Op, class CleanUp>
std::invoke_result_t<Op&> RunThenCleanUp(Op&& op, CleanUp&& cleanUp) {
  using Result = std::invoke_result_t<Op&>;
  static_assert(!std::is_reference_v<Result>, "op must return a value or nothing");
  // Called while op's exception is being handled: that one goes on.
  const auto cleanUpAfterFailure = [&cleanUp] {
    try {
      cleanUp();
    } catch (...) {
    }
  };
  if constexpr (std::is_void_v<Result>) {
    try {
      op();
    } catch (...) {
      cleanUpAfterFailure();
      throw;
    }
    cleanUp();
  } else {
    std::optional<Result> result;
    try {
      result.emplace(op());
    } catch (...) {
      cleanUpAfterFailure();
      throw;
    }
    cleanUp();
    return std::move(*result);
  }
}

}  // namespace vcl
