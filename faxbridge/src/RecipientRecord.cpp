#include "RecipientRecord.h"

#include <cstring>
#include <iterator>

namespace faxbridge {

const char* ModeName(TfxMode mode) { return mode == TfxMode::Fax ? "Fax" : "BFT"; }

AnsiString BuildRecipientRecord(const RecipientFields& f) {
  const AnsiString* fields[] = {&f.FaxNo,   &f.TimeToSend, &f.DateToSend, &f.Attention,
                                &f.Company, &f.Subject,    &f.Keywords,   &f.BillingCode};
  // "recipient(" and ")" around nine fields and eight commas; the fax number and the mode are
  // always quoted, the others when they are not empty.
  size_t size = 10 + 8 + 5 + 1;
  for (size_t i = 0; i < std::size(fields); ++i)
    if (i == 0 || !fields[i]->empty()) size += fields[i]->size() + 2;

  // Sized once and filled in place: the record is built for every recipient queued.
  AnsiString record(size, '\0');
  char* out = record.data();
  auto put = [&out](const char* bytes, size_t n) {
    std::memcpy(out, bytes, n);
    out += n;
  };
  put("recipient(", 10);
  for (size_t i = 0; i < std::size(fields); ++i) {
    const AnsiString& v = *fields[i];
    if (i > 0) {
      *out++ = ',';
      if (v.empty()) continue;
    }
    *out++ = '"';
    put(v.data(), v.size());
    *out++ = '"';
  }
  *out++ = ',';
  *out++ = '"';
  put(ModeName(f.Mode), 3);
  *out++ = '"';
  *out++ = ')';
  return record;
}

}  // namespace faxbridge
