/*
 * Gathers the parsed commands of one conversation into a job and writes that job out as JSON. Each
 * command changes only its own part of the job, and nothing here checks whether the job is
 * complete.
 */
#include <winfaxsim/Job.h>

#include <winfaxsim/Json.h>

#include "Overload.h"

namespace winfaxsim {

namespace {
// Each CR LF ends a line, so one at the very end adds no empty line, while two in a row do give
// one. "a\r\n\r\nb" becomes "a", "" and "b"; an empty text gives no lines at all.
std::vector<std::string> SplitCoverText(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    // Steps over the CR LF: with "a\r\nb" the pair is found at 1 and the next line starts at 3.
    pos = end + 2;
  }
  return lines;
}

// A setting that was never given is a bare null, while one given as an empty text is a quoted "",
// so a reader can tell them apart.
std::string OptionalText(const std::optional<std::string>& v) {
  return v ? json::Quote(*v) : "null";
}
std::string OptionalBool(const std::optional<bool>& v) {
  return v ? (*v ? "true" : "false") : "null";
}
}  // namespace

// Keeps the command text in order of arrival beside its parsed effect. Recipients add up; for the
// other settings a later command replaces the earlier one, cover text included.
void FaxJob::Apply(const std::string& text, const Command& command) {
  commands.push_back(text);
  std::visit(Overload{
                 [&](const RecipientCommand& c) { recipients.push_back(c); },
                 [&](const AttachCommand& c) { attachment = c.file; },
                 [&](const SetCoverPageCommand& c) { coverPage = c.file; },
                 [&](const FillCoverPageCommand& c) { coverText = SplitCoverText(c.text); },
                 [&](const ResolutionCommand& c) { highResolution = c.high; },
                 [&](const ShowSendScreenCommand& c) { showSendScreen = c.show; },
                 [&](const SendFaxUICommand&) { coverPageOnly = true; },
             },
             command);
}

std::string FaxJob::ToJson() const {
  std::string out = "{\n  \"commands\": [";
  for (size_t i = 0; i < commands.size(); ++i)
    out += (i ? ",\n    " : "\n    ") + json::Quote(commands[i]);
  out += commands.empty() ? "],\n" : "\n  ],\n";
  out += "  \"recipients\": [";
  for (size_t r = 0; r < recipients.size(); ++r) {
    out += r == 0 ? "\n    {" : ",\n    {";
    for (size_t f = 0; f < 9; ++f) {
      if (f > 0) out += ", ";
      // An absent field is written as "" rather than null, so here it looks the same as a quoted
      // empty value.
      out += json::Quote(kRecipientFieldNames[f]) + ": " +
             json::Quote(recipients[r].fields[f].value_or(""));
    }
    out += "}";
  }
  out += recipients.empty() ? "],\n" : "\n  ],\n";
  out += "  \"attachment\": " + OptionalText(attachment) + ",\n";
  out += "  \"resolution\": " +
         (highResolution ? json::Quote(*highResolution ? "HIGH" : "LOW") : std::string("null")) +
         ",\n";
  out += "  \"coverPage\": " + OptionalText(coverPage) + ",\n";
  out += "  \"coverText\": [";
  for (size_t i = 0; i < coverText.size(); ++i) out += (i ? ", " : "") + json::Quote(coverText[i]);
  out += "],\n";
  out += "  \"showSendScreen\": " + OptionalBool(showSendScreen) + ",\n";
  out += std::string("  \"coverPageOnly\": ") + (coverPageOnly ? "true" : "false") + "\n}\n";
  return out;
}

}  // namespace winfaxsim
