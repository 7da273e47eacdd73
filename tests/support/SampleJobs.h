// The recipients the tests queue: the worked example, and plain fax numbers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>

namespace testing_support {

// The first recipient of the worked example: 555-01-23 at 18:30 for Sales Desk of Example
// Trading, subject "Quarterly figures", billing code DEPT-7.
inline void SetFirstWorkedRecipient(faxbridge::TovWinFax& fax) {
  fax.SetFaxNo("555-01-23");
  fax.SetTimeToSend("18:30");
  fax.SetAttention("Sales Desk");
  fax.SetCompany("Example Trading");
  fax.SetSubject("Quarterly figures");
  fax.SetBillingCode("DEPT-7");
}

// Both recipients of the worked example; the second is 555-04-56 by BFT.
inline void QueueWorkedExample(faxbridge::TovWinFax& fax) {
  SetFirstWorkedRecipient(fax);
  fax.AddRecipient();
  fax.SetFaxNo("555-04-56");
  fax.SetMode(faxbridge::TfxMode::BFT);
  fax.AddRecipient();
}

// One recipient per fax number, with nothing else set.
inline void Queue(faxbridge::TovWinFax& fax, std::initializer_list<const char*> numbers) {
  for (const char* n : numbers) {
    fax.SetFaxNo(n);
    fax.AddRecipient();
  }
}

// The record Queue makes of a fax number (no time to send, so no date is filled in).
inline std::string Record(const std::string& faxNo) {
  return "recipient(\"" + faxNo + "\",,,,,,,,\"Fax\")";
}

// The fax numbers of a handed-over job (a winfaxsim outbox file), in order.
inline std::vector<std::string> FaxNumbersIn(const std::string& job) {
  const std::string key = "\"fax_no\": \"";
  std::vector<std::string> numbers;
  for (size_t at = job.find(key); at != std::string::npos; at = job.find(key, at)) {
    at += key.size();
    const size_t end = job.find('"', at);
    numbers.push_back(job.substr(at, end - at));
    at = end;
  }
  return numbers;
}

}  // namespace testing_support
