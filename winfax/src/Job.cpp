#include <winfax/Job.h>

#include <utility>

#include <winfax/Json.h>

#include "Overload.h"

namespace winfax {

namespace {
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
    pos = end + 2;
  }
  return lines;
}

void AppendOptionalText(std::string& out, const std::optional<std::string>& v) {
  if (v)
    json::AppendQuoted(out, *v);
  else
    out += "null";
}
const char* OptionalBool(const std::optional<bool>& v) {
  return v ? (*v ? "true" : "false") : "null";
}
}  // namespace

void FaxJob::Apply(const std::string& text, Command command) {
  commands.push_back(text);
  std::visit(Overload{
                 [&](RecipientCommand& c) { recipients.push_back(std::move(c)); },
                 [&](AttachCommand& c) { attachment = std::move(c.file); },
                 [&](SetCoverPageCommand& c) { coverPage = std::move(c.file); },
                 [&](const FillCoverPageCommand& c) { coverText = SplitCoverText(c.text); },
                 [&](const ResolutionCommand& c) { highResolution = c.high; },
                 [&](const ShowSendScreenCommand& c) { showSendScreen = c.show; },
                 [&](const SendFaxUICommand&) { coverPageOnly = true; },
             },
             command);
}

std::string FaxJob::ToJson() const {
  // Sized once: each field of a recipient record comes back with its name.
  size_t size = 256;
  for (const std::string& c : commands) size += c.size() + 8;
  size += recipients.size() * 160;
  for (const RecipientCommand& r : recipients)
    for (const auto& field : r.fields) size += field ? field->size() : 0;
  for (const std::string& line : coverText) size += line.size() + 4;
  std::string out;
  out.reserve(size);

  out += "{\n  \"commands\": [";
  for (size_t i = 0; i < commands.size(); ++i) {
    out += i ? ",\n    " : "\n    ";
    json::AppendQuoted(out, commands[i]);
  }
  out += commands.empty() ? "],\n" : "\n  ],\n";
  out += "  \"recipients\": [";
  for (size_t r = 0; r < recipients.size(); ++r) {
    out += r == 0 ? "\n    {" : ",\n    {";
    for (size_t f = 0; f < 9; ++f) {
      if (f > 0) out += ", ";
      json::AppendQuoted(out, kRecipientFieldNames[f]);
      out += ": ";
      const std::optional<std::string>& value = recipients[r].fields[f];
      json::AppendQuoted(out, value ? std::string_view(*value) : std::string_view());
    }
    out += "}";
  }
  out += recipients.empty() ? "],\n" : "\n  ],\n";
  out += "  \"attachment\": ";
  AppendOptionalText(out, attachment);
  out += ",\n  \"resolution\": ";
  if (highResolution)
    json::AppendQuoted(out, *highResolution ? "HIGH" : "LOW");
  else
    out += "null";
  out += ",\n  \"coverPage\": ";
  AppendOptionalText(out, coverPage);
  out += ",\n  \"coverText\": [";
  for (size_t i = 0; i < coverText.size(); ++i) {
    if (i) out += ", ";
    json::AppendQuoted(out, coverText[i]);
  }
  out += "],\n  \"showSendScreen\": ";
  out += OptionalBool(showSendScreen);
  out += ",\n  \"coverPageOnly\": ";
  out += coverPageOnly ? "true" : "false";
  out += "\n}\n";
  return out;
}

}  // namespace winfax
