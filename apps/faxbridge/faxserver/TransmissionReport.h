// A transmission report as a fax machine prints one: a page of what became of a job (sender,
// number, the receiver's identity, date and time, duration, pages and result), with a reduced
// image of the fax's first page where there is one. Written as a PDF of our own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FaxTiff.h"

namespace faxbridge_cli {

struct TransmissionReport {
  std::string Title;                                       // the heading
  std::vector<std::pair<std::string, std::string>> Lines;  // label and value, code page 1252
  std::optional<FaxTiffPage> FirstPage;                    // the fax's first page
  std::string FirstPageNote;                        // said where the first page is missing: why
  double PageWidth = 595.276, PageHeight = 841.89;  // the paper in points (A4 unless given)
};

// The report as a PDF file of one page.
std::string TransmissionReportPdf(const TransmissionReport& report);

}  // namespace faxbridge_cli
