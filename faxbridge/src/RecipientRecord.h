// The recipient record: one WinFax command naming one recipient.
#pragma once

#include <faxbridge/OvWinFax.h>

namespace faxbridge {

// The fields of one record, referred to where they are held (the builder copies nothing).
struct RecipientFields {
  const AnsiString& FaxNo;
  const AnsiString& TimeToSend;
  const AnsiString& DateToSend;
  const AnsiString& Attention;
  const AnsiString& Company;
  const AnsiString& Subject;
  const AnsiString& Keywords;
  const AnsiString& BillingCode;
  TfxMode Mode = TfxMode::Fax;
};

// recipient("FaxNo",...,"Mode"): nine comma-separated fields, an empty value leaving its field
// empty, the mode always present.
AnsiString BuildRecipientRecord(const RecipientFields& fields);

const char* ModeName(TfxMode mode);

}  // namespace faxbridge
