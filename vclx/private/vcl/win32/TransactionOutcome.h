// How a synchronous DDEML transaction ended, and so whether its conversation can go on.
#pragma once

#include <cstdint>

namespace vcl::win32 {

enum class TransactionOutcome : std::uint8_t {
  Accepted,  // the server acknowledged it
  Refused,   // the server said no: the conversation goes on
  Lost,      // timed out, partner gone, or conversation invalid: the conversation is over
};

// Reads the answer of DdeClientTransaction: whether it returned non-zero, the instance's last
// error (DdeGetLastError, read only when it returned zero) and the acknowledgement flags.
TransactionOutcome ClassifyTransaction(bool returnedNonZero, unsigned lastError, unsigned flags);

}  // namespace vcl::win32
