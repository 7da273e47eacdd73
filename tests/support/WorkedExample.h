// The worked example (apps/faxbridge/examples/worked-example.json) as send's options, for the
// tests that send it by options and compare it with the job file or read it back at the peer.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Its two recipients: 555-01-23 for Sales Desk of Example Trading, subject "Quarterly figures",
// billing code DEPT-7, then 555-04-56 by BFT (the subject and billing code carry over), both at
// timeToSend.
inline std::vector<std::string> WorkedExampleRecipientOptions(
    const std::string& timeToSend = "18:30") {
  return {"--to",        "555-01-23",         "--time",         timeToSend,
          "--attention", "Sales Desk",        "--company",      "Example Trading",
          "--subject",   "Quarterly figures", "--billing-code", "DEPT-7",
          "--to",        "555-04-56",         "--mode",         "bft"};
}

// Its cover page and the cover page's text.
inline std::vector<std::string> WorkedExampleCoverOptions() {
  return {"--cover-page", "cover.cvp", "--cover-text", "Quarterly figures attached."};
}

// Options one after the other.
inline std::vector<std::string> Joined(std::vector<std::string> first,
                                       const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace testing_support
