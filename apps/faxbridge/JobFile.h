// A fax job as a JSON job file: read and checked whole, and written back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>

namespace faxbridge_cli {

// One recipient; texts in code page 1252, as the component holds them.
struct JobRecipient {
  std::string faxNo, timeToSend, dateToSend, attention, company, subject, keywords, billingCode;
  faxbridge::TfxMode mode = faxbridge::TfxMode::Fax;
  friend bool operator==(const JobRecipient&, const JobRecipient&) = default;
};

struct Job {
  std::string attachment, coverPage;
  std::vector<std::string> coverPageText;
  bool highResolution = false, showSendScreen = false, coverPageOnly = false;
  std::vector<JobRecipient> recipients;
};

// The job of a UTF-8 JSON text; a UsageError naming source, line and column for anything
// wrong: malformed JSON, an unknown key, a value of the wrong type, a character that code page
// 1252 lacks.
Job ParseJob(const std::string& text, const std::string& source);
Job ReadJobFile(const std::filesystem::path& path);

// The job as a JSON job file, in UTF-8, every key written.
std::string JobText(const Job& job);

// The recipient a record of the queue holds; false for a text that is not one.
bool RecipientOfRecord(const std::string& record, JobRecipient& recipient);

// Sets the job's settings on the component and queues its recipients; false when the
// component refused one (its box was shown).
bool QueueJob(faxbridge::TovWinFax& fax, const Job& job);

}  // namespace faxbridge_cli
