// An update bracket of a string list that closes on every path without a destructor that can
// throw (closing tells the list, whose OnChange is the host's code).
#pragma once

#include <utility>

#include <vcl/Classes.h>
#include <vcl/RunThenCleanUp.h>

namespace vcl {

// Runs op inside an update bracket of strings and returns what op returns. The bracket closes
// on every path; what op or the list's change events throw passes to the caller, op's
// exception when both throw (RunThenCleanUp). When opening throws, op does not run.
template <class Op>
auto InUpdateBracket(TStrings& strings, Op&& op) {
  strings.BeginUpdate();
  return RunThenCleanUp(std::forward<Op>(op), [&strings] { strings.EndUpdate(); });
}

}  // namespace vcl
