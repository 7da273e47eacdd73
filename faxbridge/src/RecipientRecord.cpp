#include "RecipientRecord.h"

#include "QuotedValue.h"

namespace faxbridge {

const char* ModeName(TfxMode mode) { return mode == TfxMode::Fax ? "Fax" : "BFT"; }

AnsiString BuildRecipientRecord(const RecipientFields& f) {
  const AnsiString* optional[] = {&f.TimeToSend, &f.DateToSend, &f.Attention,  &f.Company,
                                  &f.Subject,    &f.Keywords,   &f.BillingCode};
  size_t size = 26 + f.FaxNo.size();
  for (const AnsiString* v : optional)
    if (!v->empty()) size += v->size() + 2;

  AnsiString record;
  record.reserve(size);
  record += "recipient(";
  AppendQuoted(record, f.FaxNo);
  for (const AnsiString* v : optional) {
    record += ',';
    if (!v->empty()) AppendQuoted(record, *v);
  }
  record += ',';
  AppendQuoted(record, ModeName(f.Mode));
  record += ')';
  return record;
}

}  // namespace faxbridge
