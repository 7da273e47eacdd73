#include <vcl/win32/TransactionOutcome.h>

#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

namespace vcl::win32 {

TransactionOutcome ClassifyTransaction(bool returnedNonZero, unsigned lastError, unsigned flags) {
  // Some DDEML implementations return success for a refusal: only DDE_FACK means yes.
  if (returnedNonZero)
    return (flags & DDE_FACK) != 0 ? TransactionOutcome::Accepted : TransactionOutcome::Refused;
  switch (lastError) {
    case DMLERR_NOTPROCESSED:
    case DMLERR_BUSY:
      return TransactionOutcome::Refused;
    default:
      // Timeouts (a late acknowledgement must never complete a later transaction), a partner
      // that died or never answered, an invalid conversation, and whatever leaves its state
      // unknown.
      return TransactionOutcome::Lost;
  }
}

}  // namespace vcl::win32
