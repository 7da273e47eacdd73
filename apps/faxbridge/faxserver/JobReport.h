// status --job N --report FILE: the transmission report of a server job as a PDF file.
#pragma once

#include <string>

#include <hylafax/Client.h>

#include "OutputFile.h"

namespace faxbridge_cli {

// The report of what became of the job (OutcomeLines), with a reduced image of its first page
// where the server still holds its documents, on the user's paper; written as WriteOutputFile
// writes (std::runtime_error naming the file). Returns what stands in the place of the first
// page's image when there is none (why), else an empty text.
std::string WriteJobReport(hylafax::Client& client, const hylafax::JobOutcome& outcome,
                           const std::string& file, TExisting existing);

}  // namespace faxbridge_cli
