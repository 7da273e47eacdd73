#include "JobFile.h"

#include <fstream>
#include <iterator>
#include <optional>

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
std::string ParseFault(const json::parse_error& e) {
  std::string what = e.what();
  const std::size_t column = what.find("column ");
  const std::size_t colon = column == std::string::npos ? what.find(": ") : what.find(": ", column);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

std::string Utf8(const std::string& text) { return Cp1252ToUtf8(text); }

}  // namespace

Job ParseJob(const std::string& text, const std::string& source) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    throw UsageError(source + ":" + LineAndColumn(text, at) + ": " + ParseFault(e));
  }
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

Job ReadJobFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError(path.string() + ": cannot open the job file");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw UsageError(path.string() + ": cannot read the job file");
  return ParseJob(text, path.string());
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

bool RecipientOfRecord(const std::string& record, JobRecipient& recipient) {
  const std::string head = "recipient(";
  if (record.compare(0, head.size(), head) != 0 || record.empty() || record.back() != ')')
    return false;
  std::vector<std::string> fields;
  std::size_t at = head.size();
  const std::size_t end = record.size() - 1;
  while (fields.size() < 9) {
    std::string field;
    if (at < end && record[at] == '"') {
      const std::size_t close = record.find('"', at + 1);
      if (close == std::string::npos || close >= end) return false;
      field = record.substr(at + 1, close - at - 1);
      at = close + 1;
    }
    fields.push_back(field);
    if (at == end) break;
    if (record[at] != ',') return false;
    ++at;
  }
  if (fields.size() != 9 || at != end) return false;
  if (fields[8] != "Fax" && fields[8] != "BFT") return false;
  recipient = JobRecipient{
      fields[0], fields[1], fields[2],
      fields[3], fields[4], fields[5],
      fields[6], fields[7], fields[8] == "BFT" ? faxbridge::TfxMode::BFT : faxbridge::TfxMode::Fax};
  return true;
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
