/*
 * Gathers the commands of a fax job into its fields and writes the job as JSON. Apply keeps each
 * command's text beside the values taken from it. ToJson and WriteJson share AppendJson, the first
 * building one string, the second passing the text on in pieces.
 */
#include <winfax/Job.h>

#include <utility>

#include <winfax/Json.h>

#include "Overload.h"

namespace winfax {

namespace {
// Splits at CR LF, which ends a line rather than separating two: "A\r\n\r\nB\r\n" gives "A", ""
// and "B", with no empty line after the last. Text left without an ending still counts as a line.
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

// The text must be the one the command was parsed from, since both are stored. Recipients add up
// in order; for the other values a later command replaces the earlier one.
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

// An estimate for reserving room, not a limit: escapes can make the text longer, and the string
// then grows. The attachment and cover page names are not counted apart from the fixed 256.
size_t FaxJob::JsonSize() const {
  // Each field of a recipient record comes with its name.
  size_t size = 256;
  // The 8 covers the comma, line break, four spaces and two quotes around a command.
  for (const std::string& c : commands) size += c.size() + 8;
  // Names, quotes, braces and separators take at most 155 characters a record.
  size += recipients.size() * 160;
  for (const RecipientCommand& r : recipients)
    for (const auto& field : r.fields) size += field ? field->size() : 0;
  for (const std::string& line : coverText) size += line.size() + 4;
  return size;
}

std::string FaxJob::ToJson() const {
  std::string out;
  out.reserve(JsonSize());
  AppendJson(out, {});
  return out;
}

void FaxJob::WriteJson(const std::function<void(std::string_view)>& put) const {
  std::string out;
  out.reserve(kJsonPiece + 1024);
  AppendJson(out, put);
  // What stays below a full piece after the last spill goes out here.
  if (!out.empty()) put(out);
}

void FaxJob::AppendJson(std::string& out, const std::function<void(std::string_view)>& put) const {
  // With `put`, what is built so far goes out once it fills a piece: the buffer is never larger
  // than a piece and one command or record.
  const auto spill = [&] {
    // ToJson passes an empty function, so its text stays whole in out.
    if (put && out.size() >= kJsonPiece) {
      put(out);
      out.clear();
    }
  };
  // The recipient fields' names as each record writes them, the separators included.
  static constexpr std::string_view kFieldKeys[9] = {
      "{\"fax_no\": ",     ", \"time_to_send\": ", ", \"date_to_send\": ",
      ", \"attention\": ", ", \"company\": ",      ", \"subject\": ",
      ", \"keywords\": ",  ", \"billing_code\": ", ", \"mode\": "};

  out += "{\n  \"commands\": [";
  for (size_t i = 0; i < commands.size(); ++i) {
    // The separator goes before every entry but the first, so that no comma trails the last, which
    // JSON forbids.
    out += i ? ",\n    " : "\n    ";
    json::AppendQuoted(out, commands[i]);
    spill();
  }
  out += commands.empty() ? "],\n" : "\n  ],\n";
  out += "  \"recipients\": [";
  for (size_t r = 0; r < recipients.size(); ++r) {
    out += r == 0 ? "\n    " : ",\n    ";
    for (size_t f = 0; f < 9; ++f) {
      // The keys are matched to the fields by index alone, so both must keep the same order.
      out += kFieldKeys[f];
      const std::optional<std::string>& value = recipients[r].fields[f];
      // An unset field is written as "", the same as an empty one; only the command texts above
      // keep the two apart.
      json::AppendQuoted(out, value ? std::string_view(*value) : std::string_view());
    }
    out += "}";
    spill();
  }
  out += recipients.empty() ? "],\n" : "\n  ],\n";
  out += "  \"attachment\": ";
  // Here an unset value becomes null, distinct from an empty name.
  AppendOptionalText(out, attachment);
  out += ",\n  \"resolution\": ";
  if (highResolution)
    json::AppendQuoted(out, *highResolution ? "HIGH" : "LOW");
  else
    out += "null";
  out += ",\n  \"cover_page\": ";
  AppendOptionalText(out, coverPage);
  out += ",\n  \"cover_page_text\": [";
  for (size_t i = 0; i < coverText.size(); ++i) {
    if (i) out += ", ";
    json::AppendQuoted(out, coverText[i]);
    // Between two cover lines is also a fit place to hand on a piece, as the reader of the pieces
    // sees only bytes in order.
    spill();
  }
  out += "],\n  \"show_send_screen\": ";
  out += OptionalBool(showSendScreen);
  out += ",\n  \"cover_page_only\": ";
  out += coverPageOnly ? "true" : "false";
  out += "\n}\n";
}

}  // namespace winfax
