// The recipients the benchmarks queue: what a host sets per recipient, and the same record
// built as plain text.
#pragma once

#include <ostream>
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

// The seven field strings of the record QueueRecipients queues (its keywords are empty and
// its mode is Fax).
struct RecordFields {
  std::string FaxNo, TimeToSend, DateToSend, Attention, Company, Subject, BillingCode;
};
inline RecordFields SampleFields(const std::string& date) {
  return {"555-01-23",         "18:30", date, "Sales Desk", "Example Trading",
          "Quarterly figures", "DEPT-7"};
}

// The record text from its fields, as plain code builds it: sized once, then appended to.
inline std::string PlainRecord(const RecordFields& f) {
  std::string record;
  record.reserve(sizeof "recipient(\"\",\"\",\"\",\"\",\"\",\"\",,\"\",\"Fax\")" - 1 +
                 f.FaxNo.size() + f.TimeToSend.size() + f.DateToSend.size() + f.Attention.size() +
                 f.Company.size() + f.Subject.size() + f.BillingCode.size());
  record.append("recipient(\"").append(f.FaxNo).append("\",\"").append(f.TimeToSend);
  record.append("\",\"").append(f.DateToSend).append("\",\"").append(f.Attention);
  record.append("\",\"").append(f.Company).append("\",\"").append(f.Subject);
  record.append("\",,\"").append(f.BillingCode).append("\",\"Fax\")");
  return record;
}

// The job QueueRecipients queues, as a job file of n recipients for `faxbridge send --job`:
// each recipient's fields as the host sets them, the date left for the component to fill in.
inline void WriteJobFile(std::ostream& out, int n) {
  out << "{\"recipients\": [\n";
  for (int i = 0; i < n; ++i)
    out << (i ? ",\n" : "")
        << R"({"fax_no": "555-01-23", "attention": "Sales Desk", "company": "Example Trading", )"
        << R"("time_to_send": "18:30", "subject": "Quarterly figures", "billing_code": "DEPT-7"})";
  out << "\n]}\n";
}

}  // namespace bench
