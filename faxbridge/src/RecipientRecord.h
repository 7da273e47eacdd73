// The recipient record: one WinFax command naming one recipient.
#pragma once

#include <faxbridge/OvWinFax.h>

namespace faxbridge {

struct RecipientFields {
  AnsiString FaxNo;
  AnsiString TimeToSend;
  AnsiString DateToSend;
  AnsiString Attention;
  AnsiString Company;
  AnsiString Subject;
  AnsiString Keywords;
  AnsiString BillingCode;
  TfxMode Mode = TfxMode::Fax;
};

// recipient("FaxNo",...,"Mode"): nine comma-separated fields, an empty value leaving its field
// empty, the mode always present.
AnsiString BuildRecipientRecord(const RecipientFields& fields);

const char* ModeName(TfxMode mode);

}  // namespace faxbridge
