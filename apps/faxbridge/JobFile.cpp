#include "JobFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <type_traits>

#include <winfax/Command.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "DateToSend.h"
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
                const std::vector<const char*>& known) const {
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

// The fields of a job file's level: the job-wide settings in the table's order, or a
// recipient's fields in the order of its record.
std::vector<const JobField*> FieldsOf(bool recipient) {
  std::vector<const JobField*> fields;
  for (const JobField& field : JobFields())
    if ((field.record >= 0) == recipient) fields.push_back(&field);
  if (recipient)
    std::sort(fields.begin(), fields.end(),
              [](const JobField* a, const JobField* b) { return a->record < b->record; });
  return fields;
}

std::vector<const char*> KeysOf(const std::vector<const JobField*>& fields) {
  std::vector<const char*> keys;
  for (const JobField* field : fields) keys.push_back(field->key);
  return keys;
}

// The steps that set field as object holds it (missing: empty, false or Fax).
void ReadField(const JobReader& reader, const json& object, const JsonPath& path,
               const JobField& field, bool forSending, Job& job) {
  JsonPath at;
  switch (field.type) {
    case FieldType::Text: {
      const std::string text = reader.Text(object, path, field.key);
      if (forSending && field.readable && !text.empty()) {
        const std::string name = object[field.key].get<std::string>();
        JsonPath fileAt = path;
        fileAt.emplace_back(std::string(field.key));
        const std::filesystem::path file = std::filesystem::u8path(name);
        if (const auto fault = UnreadableFile(file))
          reader.Fail(fileAt, "cannot read \"" + name + "\": " + *fault);
        // Handed over by the absolute name of the file checked here: the peer may work in
        // another folder.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        if (error) reader.Fail(fileAt, "\"" + name + "\": " + error.message());
        const std::u8string utf8 = absolute.u8string();
        job.push_back(
            {&field, reader.TextValue(json(std::string(utf8.begin(), utf8.end())), fileAt)});
        break;
      }
      if (field.key == std::string_view("date_to_send"))
        if (const auto fault = DateToSendFault(text)) {
          JsonPath dateAt = path;
          dateAt.emplace_back(std::string(field.key));
          reader.Fail(dateAt, *fault);
        }
      job.push_back({&field, text});
      break;
    }
    case FieldType::Boolean:
      job.push_back({&field, reader.Boolean(object, path, field.key) ? "true" : ""});
      break;
    case FieldType::Mode: {
      std::string mode = "Fax";
      if (const json* value = reader.Member(object, path, field.key, at)) {
        if (*value == "BFT")
          mode = "BFT";
        else if (*value != "Fax")
          reader.Fail(at, "expected \"Fax\" or \"BFT\"");
      }
      job.push_back({&field, mode});
      break;
    }
    case FieldType::Lines:
      if (const json* lines = reader.Array(object, path, field.key, at)) {
        for (std::size_t i = 0; i < lines->size(); ++i) {
          JsonPath lineAt = at;
          lineAt.emplace_back(i);
          job.push_back({&field, reader.TextValue((*lines)[i], lineAt)});
        }
      }
      break;
  }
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

// The document of a JSON text, or the first fault and where it is: nlohmann's own parser,
// keeping the place of every fault (its exceptions carry none for a number out of range).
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

Job ParseJob(const std::string& text, const std::string& source, bool forSending,
             JobFileServerSettings* serverSettings) {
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
  const std::vector<const JobField*> settings = FieldsOf(false);
  const std::vector<const JobField*> recipientFields = FieldsOf(true);
  std::vector<const char*> keys = KeysOf(settings);
  keys.push_back("recipients");
  keys.push_back(kReplaceUnprintableKey);
  const std::vector<const char*> serverKeys = ServerJobKeys();
  keys.insert(keys.end(), serverKeys.begin(), serverKeys.end());
  reader.OnlyKeys(doc, root, keys);
  reader.Boolean(doc, root, kReplaceUnprintableKey);  // read by JobReplacesUnprintable
  for (const char* key : serverKeys) {
    JsonPath at;
    const json* value = reader.Member(doc, root, key, at);
    if (!value) continue;
    std::string given;
    if (value->is_number_integer())
      given = value->dump();
    else if (value->is_string())
      given = value->get<std::string>();
    else
      reader.Fail(at, "expected a string or a whole number");
    const std::string place =
        source + ":" + LineAndColumn(text, ValueOffset(text, at, false, -1)) + ": " + PathName(at);
    const std::string option = ServerJobOptionOfKey(key);
    ServerJobSettingsOf({{option, given}}, place.substr(0, place.size() - std::strlen(key)));
    if (serverSettings) {
      serverSettings->values[option] = given;
      serverSettings->places[option] = place;
    }
  }
  Job job;
  for (const JobField* field : settings) ReadField(reader, doc, root, *field, forSending, job);
  JsonPath at;
  if (const json* recipients = reader.Array(doc, root, "recipients", at)) {
    const std::vector<const char*> recipientKeys = KeysOf(recipientFields);
    for (std::size_t i = 0; i < recipients->size(); ++i) {
      JsonPath recipientAt = at;
      recipientAt.emplace_back(i);
      const json& recipient = (*recipients)[i];
      if (!recipient.is_object()) reader.Fail(recipientAt, "expected an object");
      reader.OnlyKeys(recipient, recipientAt, recipientKeys);
      for (const JobField* field : recipientFields)
        ReadField(reader, recipient, recipientAt, *field, false, job);
    }
  }
  return job;
}

bool JobReplacesUnprintable(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  std::vector<char> block(1 << 16);
  while (in && text.size() <= kMaxJobFileBytes) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    text.append(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (text.size() > kMaxJobFileBytes || FirstTooDeep(text, kMaxJobNesting)) return false;
  const json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) return false;
  const auto value = doc.find(kReplaceUnprintableKey);
  return value != doc.end() && value->is_boolean() && value->get<bool>();
}

Job ReadJobFile(const std::filesystem::path& path, bool forSending,
                JobFileServerSettings* serverSettings) {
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
  return ParseJob(text, name, forSending, serverSettings);
}

std::string JobText(const faxbridge::TovWinFax& fax) {
  nlohmann::ordered_json doc;
  for (const JobField* field : FieldsOf(false)) {
    if (field->type == FieldType::Lines) {
      doc[field->key] = nlohmann::ordered_json::array();
      const vcl::TStrings& lines = *fax.CoverPageText();
      for (int i = 0; i < lines.Count(); ++i) doc[field->key].push_back(Utf8(lines.Strings(i)));
    } else if (field->type == FieldType::Boolean) {
      doc[field->key] = !FieldValue(fax, *field).empty();
    } else {
      doc[field->key] = Utf8(FieldValue(fax, *field));
    }
  }
  doc["recipients"] = nlohmann::ordered_json::array();
  const std::vector<const JobField*> recipientFields = FieldsOf(true);
  for (int i = 0; i < fax.Recipients().Count(); ++i) {
    // Read back as WinFax's stand-in reads a poked record.
    const std::string& text = fax.Recipients().Strings(i);
    const auto command = winfax::ParseCommand(text);
    const auto* record = command ? std::get_if<winfax::RecipientCommand>(&*command) : nullptr;
    if (!record)
      throw std::runtime_error("the queue holds a record that is not a recipient: " + text);
    nlohmann::ordered_json entry;
    for (const JobField* field : recipientFields)
      entry[field->key] =
          Utf8(record->fields[static_cast<std::size_t>(field->record)].value_or(""));
    doc["recipients"].push_back(std::move(entry));
  }
  return doc.dump(2) + "\n";
}

bool QueueJob(faxbridge::TovWinFax& fax, const Job& job, bool queueLast) {
  bool started = false;
  for (const SendStep& step : job) {
    if (step.field->record == 0) {
      if (started && !fax.AddRecipient()) return false;
      started = true;
    }
    SetField(fax, step);
  }
  return !queueLast || !started || fax.AddRecipient();
}

}  // namespace faxbridge_cli
