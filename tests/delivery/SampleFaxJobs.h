// WinFax jobs as winfaxsim's protocol core holds them, for the delivery's tests.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include <winfax/Job.h>

namespace testing_support {

// A recipient record of the nine fields in order; an empty text is an empty field.
inline winfax::RecipientCommand Record(std::initializer_list<std::string> fields) {
  winfax::RecipientCommand record;
  std::size_t i = 0;
  for (const std::string& field : fields) {
    if (!field.empty()) record.fields[i] = field;
    ++i;
  }
  return record;
}

// The worked example's two recipients (the second by BFT), low resolution, no send screen.
inline winfax::FaxJob WorkedExampleJob() {
  winfax::FaxJob job;
  job.recipients = {
      Record({"555-01-23", "18:30", "03/14/24", "Sales Desk", "Example Trading",
              "Quarterly figures", "", "DEPT-7", "Fax"}),
      Record({"555-04-56", "18:30", "03/14/24", "", "", "Quarterly figures", "", "DEPT-7", "BFT"})};
  job.highResolution = false;
  job.showSendScreen = false;
  return job;
}

}  // namespace testing_support
