#include "JobFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "JsonPlace.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

using nlohmann::json;

// Reads the values of one parsed job text, naming the place of the first fault.
class JobReader {
 public:
  JobReader(const std::string& text, const std::string& source) : text_(text), source_(source) {}

  [[noreturn]] void Fail(const JsonPath& path, const std::string& what, bool atKey = false,
                         std::ptrdiff_t character = -1) const {
    FailAt(ValueOffset(text_, path, atKey, character), path, what);
  }

  [[noreturn]] void FailAt(std::size_t at, const JsonPath& path, const std::string& what) const {
    throw UsageError(source_ + ":" + LineAndColumn(text_, at) + ": " + PathName(path) + ": " +
                     what);
  }

  // Fails on any key not among known.
  void OnlyKeys(const json& object, const JsonPath& path,
                std::initializer_list<const char*> known) const {
    for (const auto& [key, value] : object.items()) {
      bool isKnown = false;
      for (const char* name : known) isKnown = isKnown || key == name;
      if (!isKnown) {
        JsonPath at = path;
        at.emplace_back(key);
        Fail(at, "unknown key", true);
      }
    }
  }

  const json* Member(const json& object, const JsonPath& path, const char* key,
                     JsonPath& at) const {
    at = path;
    at.emplace_back(std::string(key));
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  }

  std::string Text(const json& object, const JsonPath& path, const char* key) const {
    JsonPath at;
    const json* value = Member(object, path, key, at);
    if (!value) return {};
    return TextValue(*value, at);
  }

  std::string TextValue(const json& value, const JsonPath& at) const {
    if (!value.is_string()) Fail(at, "expected a string");
    const Converted converted = Utf8ToCp1252(value.get<std::string>());
    if (converted.fault)
      Fail(at, converted.fault->what, false,
           static_cast<std::ptrdiff_t>(converted.fault->character));
    // Every text goes between double quotes in a WinFax command; one character (a byte in code
    // page 1252) is one character of the JSON string.
    const std::size_t cut = converted.text.find_first_of(std::string_view("\"\0", 2));
    if (cut != std::string::npos)
      Fail(at,
           std::string("contains ") +
               (converted.text[cut] == '"' ? "a double quote (\") character" : "a NUL character") +
               ", which cannot be sent to WinFax",
           false, static_cast<std::ptrdiff_t>(cut));
    return converted.text;
  }

  bool Boolean(const json& object, const JsonPath& path, const char* key) const {
    JsonPath at;
    const json* value = Member(object, path, key, at);
    if (!value) return false;
    if (!value->is_boolean()) Fail(at, "expected true or false");
    return value->get<bool>();
  }

  const json* Array(const json& object, const JsonPath& path, const char* key, JsonPath& at) const {
    const json* value = Member(object, path, key, at);
    if (value && !value->is_array()) Fail(at, "expected an array");
    return value;
  }

 private:
  const std::string& text_;
  const std::string& source_;
};

JobRecipient ReadRecipient(const JobReader& reader, const json& value, const JsonPath& at) {
  if (!value.is_object()) reader.Fail(at, "expected an object");
  reader.OnlyKeys(value, at,
                  {"fax_no", "time_to_send", "date_to_send", "attention", "company", "subject",
                   "keywords", "billing_code", "mode"});
  JobRecipient r;
  r.faxNo = reader.Text(value, at, "fax_no");
  r.timeToSend = reader.Text(value, at, "time_to_send");
  r.dateToSend = reader.Text(value, at, "date_to_send");
  r.attention = reader.Text(value, at, "attention");
  r.company = reader.Text(value, at, "company");
  r.subject = reader.Text(value, at, "subject");
  r.keywords = reader.Text(value, at, "keywords");
  r.billingCode = reader.Text(value, at, "billing_code");
  JsonPath modeAt;
  if (const json* mode = reader.Member(value, at, "mode", modeAt)) {
    if (*mode == "BFT")
      r.mode = faxbridge::TfxMode::BFT;
    else if (*mode != "Fax")
      reader.Fail(modeAt, "expected \"Fax\" or \"BFT\"");
  }
  return r;
}

// nlohmann's message without its own prefix and place.
std::string ParseFault(const std::string& message) {
  const std::size_t column = message.find("column ");
  const std::size_t colon =
      column == std::string::npos ? message.find(": ") : message.find(": ", column);
  if (colon != std::string::npos) return message.substr(colon + 2);
  const std::size_t prefix = message.find("] ");
  return prefix == std::string::npos ? message : message.substr(prefix + 2);
}

// The document of a JSON text, or the first fault and where it is: nlohmann's own parser with
// the place of every fault kept (a number out of range is reported without one).
class PlacedDom : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  explicit PlacedDom(json& doc) : json_sax_dom_parser(doc, false) {}

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    if constexpr (std::is_same_v<Exception, nlohmann::detail::parse_error>)
      faultAt = position > 0 ? position - 1 : 0;
    else  // after the token that failed: point at its start
      faultAt = position >= token.size() ? position - token.size() : 0;
    fault = ParseFault(e.what());
    return false;
  }

  std::size_t faultAt = 0;
  std::string fault;
};

std::string Utf8(const std::string& text) { return Cp1252ToUtf8(text); }

}  // namespace

std::optional<std::string> UnreadableFile(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return "a folder, not a file";
  errno = 0;
  const std::ifstream in(file, std::ios::binary);
  if (in) return std::nullopt;
  return errno != 0 ? std::strerror(errno) : "cannot open the file";
}

Job ParseJob(const std::string& text, const std::string& source, bool forSending) {
  const auto failAt = [&](std::size_t at, const std::string& what) {
    throw UsageError(source + ":" + LineAndColumn(text, at) + ": " + what);
  };
  // Before the parser and the scans of places, which go as deep as the text does.
  if (const auto deep = FirstTooDeep(text, kMaxJobNesting))
    failAt(*deep, "nested deeper than " + std::to_string(kMaxJobNesting) + " levels");
  json doc;
  PlacedDom dom(doc);
  if (!json::sax_parse(text, &dom)) failAt(dom.faultAt, dom.fault);
  // The parser ends its input at a NUL byte.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
    failAt(nul, "a NUL byte after the job");
  const JobReader reader(text, source);
  const JsonPath root;
  if (const auto repeated = FirstRepeatedKey(text))
    reader.FailAt(repeated->offset, repeated->path, "a key given twice");
  if (!doc.is_object()) reader.Fail(root, "expected an object");
  reader.OnlyKeys(doc, root,
                  {"attachment", "cover_page", "cover_page_text", "high_resolution",
                   "show_send_screen", "cover_page_only", "recipients"});
  Job job;
  job.attachment = reader.Text(doc, root, "attachment");
  if (forSending && !job.attachment.empty()) {
    const std::string name = doc["attachment"].get<std::string>();
    if (const auto fault = UnreadableFile(std::filesystem::u8path(name)))
      reader.Fail({std::string("attachment")}, "cannot read \"" + name + "\": " + *fault);
  }
  job.coverPage = reader.Text(doc, root, "cover_page");
  job.highResolution = reader.Boolean(doc, root, "high_resolution");
  job.showSendScreen = reader.Boolean(doc, root, "show_send_screen");
  job.coverPageOnly = reader.Boolean(doc, root, "cover_page_only");
  JsonPath at;
  if (const json* lines = reader.Array(doc, root, "cover_page_text", at)) {
    for (std::size_t i = 0; i < lines->size(); ++i) {
      JsonPath lineAt = at;
      lineAt.emplace_back(i);
      job.coverPageText.push_back(reader.TextValue((*lines)[i], lineAt));
    }
  }
  if (const json* recipients = reader.Array(doc, root, "recipients", at)) {
    for (std::size_t i = 0; i < recipients->size(); ++i) {
      JsonPath recipientAt = at;
      recipientAt.emplace_back(i);
      job.recipients.push_back(ReadRecipient(reader, (*recipients)[i], recipientAt));
    }
  }
  return job;
}

Job ReadJobFile(const std::filesystem::path& path, bool forSending) {
  const std::string name = path.string();
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw UsageError(name + ": a folder, not a job file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError(name + ": cannot open the job file");
  std::string text;
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (text.size() + got > kMaxJobFileBytes)
      throw UsageError(name + ": larger than " + std::to_string(kMaxJobFileBytes >> 20) +
                       " MiB, the most a job file may hold");
    text.append(block.data(), got);
  }
  if (in.bad()) throw UsageError(name + ": cannot read the job file");
  return ParseJob(text, name, forSending);
}

std::string JobText(const Job& job) {
  nlohmann::ordered_json doc;
  doc["attachment"] = Utf8(job.attachment);
  doc["cover_page"] = Utf8(job.coverPage);
  doc["cover_page_text"] = nlohmann::ordered_json::array();
  for (const std::string& line : job.coverPageText) doc["cover_page_text"].push_back(Utf8(line));
  doc["high_resolution"] = job.highResolution;
  doc["show_send_screen"] = job.showSendScreen;
  doc["cover_page_only"] = job.coverPageOnly;
  doc["recipients"] = nlohmann::ordered_json::array();
  for (const JobRecipient& r : job.recipients) {
    nlohmann::ordered_json entry;
    entry["fax_no"] = Utf8(r.faxNo);
    entry["time_to_send"] = Utf8(r.timeToSend);
    entry["date_to_send"] = Utf8(r.dateToSend);
    entry["attention"] = Utf8(r.attention);
    entry["company"] = Utf8(r.company);
    entry["subject"] = Utf8(r.subject);
    entry["keywords"] = Utf8(r.keywords);
    entry["billing_code"] = Utf8(r.billingCode);
    entry["mode"] = r.mode == faxbridge::TfxMode::BFT ? "BFT" : "Fax";
    doc["recipients"].push_back(std::move(entry));
  }
  return doc.dump(2) + "\n";
}

bool QueueJob(faxbridge::TovWinFax& fax, const Job& job) {
  fax.SetAttachment(job.attachment);
  fax.SetCoverPage(job.coverPage);
  fax.CoverPageText()->Clear();
  for (const std::string& line : job.coverPageText) fax.CoverPageText()->Add(line);
  fax.SetHighResolution(job.highResolution);
  fax.SetShowSendScreen(job.showSendScreen);
  fax.SetCoverPageOnly(job.coverPageOnly);
  for (const JobRecipient& r : job.recipients) {
    fax.SetFaxNo(r.faxNo);
    fax.SetTimeToSend(r.timeToSend);
    fax.SetDateToSend(r.dateToSend);
    fax.SetAttention(r.attention);
    fax.SetCompany(r.company);
    fax.SetSubject(r.subject);
    fax.SetKeywords(r.keywords);
    fax.SetBillingCode(r.billingCode);
    fax.SetMode(r.mode);
    if (!fax.AddRecipient()) return false;
  }
  return true;
}

}  // namespace faxbridge_cli
