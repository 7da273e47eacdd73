/*
 * Gathers a job's outcome lines and, where possible, an image of its first page into a PDF report.
 * The document is fetched and the PDF composed before the file is written, so an exception on the
 * way leaves the output file untouched.
 */
#include "JobReport.h"

#include <delivery/Translation.h>

#include "FirstPageImage.h"
#include "JobOutcomeText.h"
#include "ServerJobOptions.h"
#include "TransmissionReport.h"

namespace faxbridge_cli {

std::string WriteJobReport(hylafax::Client& client, const hylafax::JobOutcome& outcome,
                           const std::string& file, TExisting existing) {
  TransmissionReport report;
  report.Title = "Transmission report";
  report.Lines = {{"Job", outcome.Id + " on " + client.Server().ToString()}};
  for (auto& line : OutcomeLines(outcome)) report.Lines.push_back(std::move(line));
  const auto [width, length] = delivery::PageMillimetres(UserPageSize());
  // Millimetres to points, 72 to the inch of 25.4 mm: a width of 210 gives about 595.28.
  report.PageWidth = width * 72 / 25.4;
  report.PageHeight = length * 72 / 25.4;
  if (outcome.Documents.empty()) {
    report.FirstPageNote = "the server no longer names the job's documents";
  } else {
    const auto& first = outcome.Documents.front();
    try {
      const std::string bytes = client.FetchDocument(first.File);
      report.FirstPage = FirstPageImage(first.Format, bytes, report.FirstPageNote);
    } catch (const hylafax::HylafaxError& error) {
      // A refusal costs the report its image and nothing more; errors of other kinds go to the
      // caller, and no report is written.
      if (error.ErrorKind() != hylafax::HylafaxError::Kind::Refused) throw;
      report.FirstPageNote = "the server no longer holds the documents";
    }
  }
  WriteOutputFile(file, TransmissionReportPdf(report), existing);
  return report.FirstPage ? std::string() : report.FirstPageNote;
}

}  // namespace faxbridge_cli
