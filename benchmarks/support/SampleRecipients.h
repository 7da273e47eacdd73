// The recipients the benchmarks queue: what a host sets per recipient, and the same record
// built as plain text.
#pragma once

#include <string>

#include <faxbridge/OvWinFax.h>

namespace bench {

// Once per job, then FaxNo, Attention and Company per recipient, as a host calls them. Each
// record is 108 bytes.
inline void QueueRecipients(faxbridge::TovWinFax& fax, int n) {
  fax.SetTimeToSend("18:30");
  fax.SetSubject("Quarterly figures");
  fax.SetBillingCode("DEPT-7");
  for (int i = 0; i < n; ++i) {
    fax.SetFaxNo("555-01-23");
    fax.SetAttention("Sales Desk");
    fax.SetCompany("Example Trading");
    fax.AddRecipient();
  }
}

// The record QueueRecipients queues, for the date the component filled in.
inline std::string RecordText(const std::string& date) {
  std::string record;
  record.reserve(128);
  record += "recipient(";
  for (const char* field : {"555-01-23", "18:30", date.c_str(), "Sales Desk", "Example Trading",
                            "Quarterly figures", "", "DEPT-7", "Fax"}) {
    if (record.size() > 10) record += ',';
    if (*field == '\0') continue;
    record += '"';
    record += field;
    record += '"';
  }
  record += ')';
  return record;
}

}  // namespace bench
