// An error in how the command was called or in a job file: nothing is sent, exit status 2.
#pragma once

#include <stdexcept>

namespace faxbridge_cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace faxbridge_cli
