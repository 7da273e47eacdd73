/*
 * Turns a job's outcome into label and value pairs for people and into a JSON object for programs.
 * Both forms take the result word from ResultName and treat a time of 0 as unknown: the lines
 * leave such an entry out, while the JSON keeps the key with null. The lines carry the server's
 * bytes unchanged, and the JSON converts its text from code page 1252 to UTF-8.
 */
#include "JobOutcomeText.h"

#include <cmath>
#include <cstdio>

#include "CodePage1252.h"
#include "IsoTime.h"

namespace faxbridge_cli {
namespace {

std::string Seconds(double seconds) {
  const long long whole = std::llround(seconds);
  char text[64];
  if (whole >= 60)
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld s", whole);
  return text;
}

}  // namespace

std::string ResultName(const hylafax::JobOutcome& outcome) {
  // Finished is tested first: until it is set, Sent being false does not mean failure.
  if (!outcome.Finished) return "unfinished";
  return outcome.Sent ? "sent" : "failed";
}

std::string ShownLocalTime(std::int64_t seconds) {
  std::string text = IsoLocalTime(seconds);
  // Index 10 is the place just after a YYYY-MM-DD date; the size check keeps shorter text from
  // being read past its end.
  if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
  return text;
}

std::vector<std::pair<std::string, std::string>> OutcomeLines(const hylafax::JobOutcome& outcome) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"Result", ResultName(outcome)},
      {"Pages", std::to_string(outcome.PagesSent) + " of " + std::to_string(outcome.PagesTotal)},
      {"Number", outcome.Number},
      {"Receiver", outcome.Receiver.empty() ? "(no identity received)" : outcome.Receiver},
      {"Sender", outcome.Sender}};
  // Without a call there is no start to show, so a finished job gives the time of its last change
  // instead, and Duration is left out.
  if (outcome.CallStart != 0)
    lines.emplace_back("Date and time", ShownLocalTime(outcome.CallStart));
  else if (outcome.Finished && outcome.LastChange != 0)
    lines.emplace_back("Ended", ShownLocalTime(outcome.LastChange));
  if (outcome.CallStart != 0) lines.emplace_back("Duration", Seconds(outcome.CallSeconds));
  lines.emplace_back("Dials, tries",
                     std::to_string(outcome.Dials) + ", " + std::to_string(outcome.Tries));
  if (!outcome.SignalRate.empty() || !outcome.DataFormat.empty())
    lines.emplace_back("Line",
                       outcome.SignalRate +
                           (outcome.SignalRate.empty() || outcome.DataFormat.empty() ? "" : ", ") +
                           outcome.DataFormat);
  // This also covers an unfinished job, where the status tells why it has not been sent yet.
  if (!outcome.Sent && !outcome.Status.empty()) lines.emplace_back("Reason", outcome.Status);
  return lines;
}

nlohmann::ordered_json OutcomeJson(const hylafax::JobOutcome& outcome) {
  const auto text = [](const std::string& bytes) { return Cp1252ToUtf8(bytes); };
  // Every key is set here, with null for times not yet known, so readers find the same keys in the
  // same order; the assignments below replace values in place.
  nlohmann::ordered_json object = {{"result", ResultName(outcome)},
                                   {"pages_sent", outcome.PagesSent},
                                   {"pages_total", outcome.PagesTotal},
                                   {"number", text(outcome.Number)},
                                   {"receiver", text(outcome.Receiver)},
                                   {"sender", text(outcome.Sender)},
                                   {"call_start", nullptr},
                                   {"call_seconds", nullptr},
                                   {"ended", nullptr},
                                   {"reason", outcome.Sent ? std::string() : text(outcome.Status)},
                                   {"dials", outcome.Dials},
                                   {"tries", outcome.Tries},
                                   {"signal_rate", text(outcome.SignalRate)},
                                   {"data_format", text(outcome.DataFormat)},
                                   {"comm_id", outcome.CommId}};
  if (outcome.CallStart != 0) {
    object["call_start"] = IsoLocalTime(outcome.CallStart);
    // Rounds to hundredths: 63.456 becomes 63.46.
    object["call_seconds"] = std::round(outcome.CallSeconds * 100) / 100;
  }
  if (outcome.Finished && outcome.LastChange != 0)
    object["ended"] = IsoLocalTime(outcome.LastChange);
  return object;
}

}  // namespace faxbridge_cli
