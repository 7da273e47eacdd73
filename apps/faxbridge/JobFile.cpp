#include "JobFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>

#include <winfax/Command.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "DateToSend.h"
#include "JsonPlace.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

using nlohmann::json;

// nlohmann's message without its own prefix and place.
std::string ParseFault(const std::string& message) {
  const std::size_t column = message.find("column ");
  const std::size_t colon =
      column == std::string::npos ? message.find(": ") : message.find(": ", column);
  if (colon != std::string::npos) return message.substr(colon + 2);
  const std::size_t prefix = message.find("] ");
  return prefix == std::string::npos ? message : message.substr(prefix + 2);
}

// A pointer into the text for the parser, leaving where it has read up to: the place of a
// key's value without a second walk.
class TrackedChars {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedChars(const char* at, const char** reached) : at_(at), reached_(reached) {}
  const char& operator*() const { return *at_; }
  TrackedChars& operator++() {
    *reached_ = ++at_;
    return *this;
  }
  TrackedChars operator++(int) {
    TrackedChars before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedChars& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** reached_;
};

// The plain (ASCII) bytes of a value: code page 1252 as they are, so no conversion is needed.
bool AllAscii(const std::string& text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080u) != 0) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// What a member of an object or an element of an array is, by where it stands.
enum class Role : std::uint8_t {
  Ignored,     // inside a value already found wrong, or unknown
  Root,        // the job
  Field,       // a job-wide setting or a recipient's field (field_)
  Recipients,  // the array of recipients
  Recipient,   // one recipient
  Lines,       // the cover text's lines
  Replace,     // replace_unprintable
  Server,      // one of the server's settings
};

// The job of a JSON text, read in one pass of nlohmann's parser (its SAX events): no document is
// built. The first fault is kept with its path, its place found only then; the parse goes on,
// so that a fault of the text itself (malformed, too deep, a key given twice) is told first, as
// a reader that checked the whole text first would.
class JobEvents {
 public:
  JobEvents(const std::string& text, bool forSending, const char** reached)
      : text_(text), forSending_(forSending), reached_(reached) {
    for (const JobField& field : JobFields()) {
      if (field.record >= 0) {
        recipientFields_[static_cast<std::size_t>(field.record)] = &field;
        recipientKeys_[static_cast<std::size_t>(field.record)] = field.key;
      } else {
        settingFields_.push_back(&field);
      }
    }
    settings_.resize(settingFields_.size());
    serverKeys_ = ServerJobKeys();
    // The settings' steps first, filled in at the end: the recipients' steps follow them in the
    // one vector, never copied into another.
    for (const JobField* field : settingFields_)
      if (field->type != FieldType::Lines) job_.push_back({field, {}});
  }

  // The fault kept, if any.
  struct Fault {
    JsonPath path;
    std::string what;
    bool atKey = false;
    std::ptrdiff_t character = -1;
  };
  std::optional<Fault> fault;
  bool tooDeep = false;
  bool repeatedKey = false;
  std::optional<std::size_t> parseFaultAt;
  std::string parseFault;
  bool replaceUnprintable = false;
  // The server's settings as given, by key, with the offset of each value.
  std::vector<std::tuple<const char*, std::string, std::size_t>> server;

  // The steps: the settings in the table's order, then each recipient's fields in the order of
  // its record (a missing one empty, false or Fax).
  Job TakeJob() {
    std::size_t at = 0;
    for (std::size_t i = 0; i < settingFields_.size(); ++i) {
      const JobField* field = settingFields_[i];
      if (field->type == FieldType::Lines) {
        std::vector<SendStep> lines;
        for (std::string& line : lines_) lines.push_back({field, std::move(line)});
        job_.insert(job_.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        at += lines.size();
      } else {
        job_[at++].value = std::move(settings_[i]);
      }
    }
    return std::move(job_);
  }

  // nlohmann's SAX interface.
  bool null() { return Scalar(Kind::Null); }
  bool boolean(bool value) {
    boolean_ = value;
    return Scalar(Kind::Boolean);
  }
  bool number_integer(std::int64_t value) {
    number_ = std::to_string(value);
    return Scalar(Kind::Integer);
  }
  bool number_unsigned(std::uint64_t value) {
    number_ = std::to_string(value);
    return Scalar(Kind::Integer);
  }
  bool number_float(double, const std::string&) { return Scalar(Kind::Other); }
  bool binary(json::binary_t&) { return Scalar(Kind::Other); }
  bool string(std::string& value) {
    string_ = &value;
    return Scalar(Kind::String);
  }
  bool start_object(std::size_t) { return Open(true); }
  bool start_array(std::size_t) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    Frame& frame = frames_[depth_ - 1];
    frame.key = name;
    frame.keyEnd = static_cast<std::size_t>(*reached_ - text_.data());
    // A key given twice, in any object: looked for among the few keys of an object of the job,
    // in a set for an object of many.
    if (frame.manyKeys.empty() && frame.keys.size() < 32) {
      if (std::find(frame.keys.begin(), frame.keys.end(), name) != frame.keys.end())
        repeatedKey = true;
      frame.keys.push_back(name);
    } else {
      if (frame.manyKeys.empty()) frame.manyKeys.insert(frame.keys.begin(), frame.keys.end());
      if (!frame.manyKeys.insert(name).second) repeatedKey = true;
    }
    frame.member = Role::Ignored;
    if (frame.role == Role::Root) {
      if (name == "recipients") {
        frame.member = Role::Recipients;
      } else if (name == kReplaceUnprintableKey) {
        frame.member = Role::Replace;
      } else if (const JobField* field = SettingNamed(name)) {
        frame.member = field->type == FieldType::Lines ? Role::Lines : Role::Field;
        frame.field = field;
      } else if (IsServerKey(name)) {
        frame.member = Role::Server;
      } else {
        Refuse(Path(), "unknown key", true);
      }
    } else if (frame.role == Role::Recipient) {
      if (const JobField* field = RecipientFieldNamed(name)) {
        frame.member = Role::Field;
        frame.field = field;
      } else {
        Refuse(Path(), "unknown key", true);
      }
    }
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    if constexpr (std::is_same_v<Exception, nlohmann::detail::parse_error>)
      parseFaultAt = position > 0 ? position - 1 : 0;
    else  // after the token that failed: point at its start
      parseFaultAt = position >= token.size() ? position - token.size() : 0;
    parseFault = ParseFault(e.what());
    return false;
  }

 private:
  enum class Kind : std::uint8_t { Null, Boolean, Integer, String, Other, Container };

  struct Frame {
    Role role;
    bool object;
    std::size_t start = 0;   // the offset just past its bracket
    std::size_t count = 0;   // an array's elements so far
    std::string key;         // an object's member being read
    std::size_t keyEnd = 0;  // the offset just past its key
    Role member = Role::Ignored;
    const JobField* field = nullptr;
    std::vector<std::string> keys;
    std::unordered_set<std::string> manyKeys;
    // A recipient's fields by place in its record.
    std::array<std::optional<std::string>, winfax::kRecipientFieldCount> values;
  };

  // Where the value being read stands.
  JsonPath Path() const {
    JsonPath path;
    for (std::size_t i = 0; i < depth_; ++i) {
      const Frame& frame = frames_[i];
      if (frame.object)
        path.emplace_back(frame.key);
      else
        path.emplace_back(frame.count - 1);
    }
    return path;
  }

  void Refuse(JsonPath path, std::string what, bool atKey = false, std::ptrdiff_t character = -1) {
    if (!fault) fault = Fault{std::move(path), std::move(what), atKey, character};
  }

  const JobField* SettingNamed(const std::string& name) const {
    for (const JobField* field : settingFields_)
      if (name == field->key) return field;
    return nullptr;
  }
  // Every recipient's keys are looked up: their lengths are compared first.
  const JobField* RecipientFieldNamed(const std::string& name) const {
    for (std::size_t i = 0; i < recipientKeys_.size(); ++i)
      if (name == recipientKeys_[i]) return recipientFields_[i];
    return nullptr;
  }
  bool IsServerKey(const std::string& name) const {
    for (const char* key : serverKeys_)
      if (name == key) return true;
    return false;
  }

  // The role of the value starting now, from the frame it stands in; counts an array's element.
  Role ValueRole() {
    if (depth_ == 0) return Role::Root;
    Frame& frame = frames_[depth_ - 1];
    if (frame.object) return frame.member;
    ++frame.count;
    if (frame.role == Role::Recipients) return Role::Recipient;
    if (frame.role == Role::Lines) return Role::Field;
    return Role::Ignored;
  }

  bool Open(bool object) {
    if (depth_ + 1 > kMaxJobNesting) {
      tooDeep = true;
      return false;
    }
    const Role role = ValueRole();
    Role as = Role::Ignored;
    switch (role) {
      case Role::Root:
        if (object)
          as = Role::Root;
        else
          Refuse({}, "expected an object");
        break;
      case Role::Recipients:
      case Role::Lines:
        if (object)
          Refuse(Path(), "expected an array");
        else
          as = role;
        break;
      case Role::Recipient:
        if (object)
          as = Role::Recipient;
        else
          Refuse(Path(), "expected an object");
        break;
      case Role::Field:
      case Role::Replace:
      case Role::Server:
        Wrong(role);
        break;
      case Role::Ignored:
        break;
    }
    // The frames are kept for the next object at their depth, with the room they made.
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.role = as;
    frame.object = object;
    frame.start = static_cast<std::size_t>(*reached_ - text_.data());
    frame.count = 0;
    frame.member = Role::Ignored;
    frame.field = nullptr;
    frame.keys.clear();
    frame.manyKeys.clear();
    for (auto& value : frame.values) value.reset();
    return true;
  }

  bool Close() {
    Frame& frame = frames_[depth_ - 1];
    if (frame.role == Role::Recipient && !fault) {
      if (job_.size() == job_.capacity()) ReserveLike(frame);
      for (std::size_t place = 0; place < recipientFields_.size(); ++place) {
        const JobField* field = recipientFields_[place];
        std::optional<std::string>& value = frame.values[place];
        job_.push_back({field, value ? std::move(*value)
                                     : std::string(field->type == FieldType::Mode ? "Fax" : "")});
      }
    }
    --depth_;
    return true;
  }

  // A value of the wrong kind for its role.
  void Wrong(Role role) {
    const Frame& frame = frames_[depth_ - 1];
    if (role == Role::Replace)
      Refuse(Path(), "expected true or false");
    else if (role == Role::Server)
      Refuse(Path(), "expected a string or a whole number");
    else if (!frame.object || frame.field->type == FieldType::Text)
      Refuse(Path(), "expected a string");  // a line of the cover text, or a text
    else if (frame.field->type == FieldType::Boolean)
      Refuse(Path(), "expected true or false");
    else
      Refuse(Path(), "expected \"Fax\" or \"BFT\"");
  }

  bool Scalar(Kind kind) {
    const Role role = ValueRole();
    if (role == Role::Root) {
      Refuse({}, "expected an object");
      return true;
    }
    if (role == Role::Ignored || fault) return true;
    if (role == Role::Recipients || role == Role::Lines) {
      Refuse(Path(), "expected an array");
      return true;
    }
    if (role == Role::Recipient) {
      Refuse(Path(), "expected an object");
      return true;
    }
    Frame& frame = frames_[depth_ - 1];
    switch (role) {
      case Role::Replace:
        if (kind != Kind::Boolean) return Wrong(role), true;
        replaceUnprintable = boolean_;
        return true;
      case Role::Server: {
        if (kind != Kind::Integer && kind != Kind::String) return Wrong(role), true;
        // The value stands after the key, its colon and white space.
        std::size_t at = frame.keyEnd;
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' ||
                                     text_[at] == '\r' || text_[at] == ':'))
          ++at;
        for (const char* key : serverKeys_)
          if (frame.key == key)
            server.emplace_back(key, kind == Kind::Integer ? number_ : *string_, at);
        return true;
      }
      case Role::Field:
        Field(frame, kind);
        return true;
      default:
        return true;
    }
  }

  // A setting's or a recipient's field, or a line of the cover text.
  void Field(Frame& frame, Kind kind) {
    const bool line = !frame.object;
    const JobField& field = line ? *LinesField() : *frame.field;
    switch (line ? FieldType::Text : field.type) {
      case FieldType::Boolean:
        if (kind != Kind::Boolean) return Wrong(Role::Field);
        Store(frame, field, boolean_ ? "true" : "");
        return;
      case FieldType::Mode:
        if (kind != Kind::String || (*string_ != "Fax" && *string_ != "BFT"))
          return Wrong(Role::Field);
        Store(frame, field, std::move(*string_));
        return;
      case FieldType::Text:
      case FieldType::Lines: {
        if (kind != Kind::String) return Wrong(Role::Field);
        const bool file = forSending_ && field.readable;
        const std::string name = file ? *string_ : std::string();
        std::optional<std::string> text = Text(std::move(*string_));
        if (!text) return;
        if (file && !text->empty()) {
          if (auto absolute = Readable(name)) {
            text = std::move(absolute);
          } else {
            return;
          }
        }
        if (field.key == std::string_view("date_to_send"))
          if (const auto why = DateToSendFault(*text)) return Refuse(Path(), *why);
        if (line)
          lines_.push_back(std::move(*text));
        else
          Store(frame, field, std::move(*text));
        return;
      }
    }
  }

  // Room for the steps of as many recipients as the rest of the text would hold if each took as
  // many bytes as this one, up to the most the component queues: the steps are not moved again
  // and again as they grow.
  void ReserveLike(const Frame& recipient) {
    const std::size_t end = static_cast<std::size_t>(*reached_ - text_.data());
    const std::size_t bytes = std::max<std::size_t>(end - recipient.start + 1, 16);
    const std::size_t more = std::min<std::size_t>((text_.size() - end) / bytes + 1,
                                                   faxbridge::TovWinFax::kMaxRecipients);
    job_.reserve(std::max(job_.size() + (more + 1) * recipientFields_.size(), 2 * job_.size()));
  }

  const JobField* LinesField() const {
    for (const JobField* field : settingFields_)
      if (field->type == FieldType::Lines) return field;
    return nullptr;
  }

  void Store(Frame& frame, const JobField& field, std::string value) {
    if (field.record >= 0) {
      frame.values[static_cast<std::size_t>(field.record)] = std::move(value);
      return;
    }
    for (std::size_t i = 0; i < settingFields_.size(); ++i)
      if (settingFields_[i] == &field) settings_[i] = std::move(value);
  }

  // A text in code page 1252 that can go between the double quotes of a WinFax command (one
  // character, a byte in code page 1252, is one character of the JSON string); nothing, with
  // the fault kept, when it cannot.
  std::optional<std::string> Text(std::string utf8) {
    std::string text;
    if (AllAscii(utf8)) {
      text = std::move(utf8);
    } else {
      Converted converted = Utf8ToCp1252(utf8);
      if (converted.fault) {
        Refuse(Path(), converted.fault->what, false,
               static_cast<std::ptrdiff_t>(converted.fault->character));
        return std::nullopt;
      }
      text = std::move(converted.text);
    }
    std::size_t cut = 0;
    while (cut < text.size() && text[cut] != '"' && text[cut] != '\0') ++cut;
    if (cut < text.size()) {
      Refuse(Path(),
             std::string("contains ") +
                 (text[cut] == '"' ? "a double quote (\") character" : "a NUL character") +
                 ", which cannot be sent to WinFax",
             false, static_cast<std::ptrdiff_t>(cut));
      return std::nullopt;
    }
    return text;
  }

  // The file a text names, by the absolute name it is handed over by (the peer may work in
  // another folder); nothing, with the fault kept, when the command cannot read it, as WinFax
  // will have to.
  std::optional<std::string> Readable(const std::string& shown) {
    const std::filesystem::path file = std::filesystem::u8path(shown);
    if (const auto why = UnreadableFile(file)) {
      Refuse(Path(), "cannot read \"" + shown + "\": " + *why);
      return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) {
      Refuse(Path(), "\"" + shown + "\": " + error.message());
      return std::nullopt;
    }
    const std::u8string utf8 = absolute.u8string();
    return Text(std::string(utf8.begin(), utf8.end()));
  }

  const std::string& text_;
  const bool forSending_;
  const char** reached_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;  // the frames in use
  std::vector<const JobField*> settingFields_;
  std::array<const JobField*, winfax::kRecipientFieldCount> recipientFields_{};
  std::array<std::string_view, winfax::kRecipientFieldCount> recipientKeys_{};
  std::vector<const char*> serverKeys_;
  std::vector<std::string> settings_;
  std::vector<std::string> lines_;
  Job job_;  // the settings' steps, then the recipients'
  bool boolean_ = false;
  std::string number_;
  std::string* string_ = nullptr;
};

// The fields of a job file's level: the job-wide settings in the table's order, or a
// recipient's fields in the order of its record.
std::vector<const JobField*> FieldsOf(bool recipient) {
  std::vector<const JobField*> fields;
  for (const JobField& field : JobFields())
    if ((field.record >= 0) == recipient) fields.push_back(&field);
  // The record order puts the fax number, record 0, first, which QueueJob relies on to tell where
  // a recipient starts. The table's order of number, attention, company, time becomes number,
  // time, date, attention and so on.
  if (recipient)
    std::sort(fields.begin(), fields.end(),
              [](const JobField* a, const JobField* b) { return a->record < b->record; });
  return fields;
}

std::string Utf8(const std::string& text) { return Cp1252ToUtf8(text); }

}  // namespace

std::optional<std::string> UnreadableFile(const std::filesystem::path& file) {
  std::error_code error;
  // Tested before opening, because on some platforms a folder opens without an error. The overload
  // with an error code does not throw, and a missing file goes on to the open below.
  if (std::filesystem::is_directory(file, error)) return "a folder, not a file";
  // Cleared so that a value left by an earlier call is not reported as the reason.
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
  const auto failOn = [&](const JsonPath& path, const std::string& what, bool atKey,
                          std::ptrdiff_t character) {
    failAt(ValueOffset(text, path, atKey, character), PathName(path) + ": " + what);
  };
  const char* reached = text.data();
  JobEvents events(text, forSending, &reached);
  const char* const begin = text.data();
  const bool parsed = json::sax_parse(TrackedChars(begin, &reached),
                                      TrackedChars(begin + text.size(), &reached), &events);
  // The faults of the text itself first, then the first fault of the job in it.
  if (events.tooDeep || !parsed)
    if (const auto deep = FirstTooDeep(text, kMaxJobNesting))
      failAt(*deep, "nested deeper than " + std::to_string(kMaxJobNesting) + " levels");
  if (!parsed) failAt(events.parseFaultAt.value_or(0), events.parseFault);
  // The parser ends its input at a NUL byte.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
    failAt(nul, "a NUL byte after the job");
  if (events.repeatedKey)
    if (const auto repeated = FirstRepeatedKey(text))
      failAt(repeated->offset, PathName(repeated->path) + ": a key given twice");
  if (events.fault)
    failOn(events.fault->path, events.fault->what, events.fault->atKey, events.fault->character);
  for (const auto& [key, given, at] : events.server) {
    const std::string place = source + ":" + LineAndColumn(text, at) + ": " + key;
    const std::string option = ServerJobOptionOfKey(key);
    ServerJobSettingsOf({{option, given}}, place.substr(0, place.size() - std::strlen(key)));
    if (serverSettings) {
      serverSettings->values[option] = given;
      serverSettings->places[option] = place;
    }
  }
  if (serverSettings) serverSettings->replaceUnprintable = events.replaceUnprintable;
  return events.TakeJob();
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

// The ordered JSON type keeps the keys as they are inserted, in the order of FieldsOf. The
// recipients come from the queue alone, so one that is set on the component but not yet queued is
// not written.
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
    // One record that does not parse as a recipient fails the whole call, so no partial job text
    // is returned.
    if (!record)
      throw std::runtime_error("the queue holds a record that is not a recipient: " + text);
    // A field that the record leaves out is written as an empty string, so each recipient has the
    // same keys.
    nlohmann::ordered_json entry;
    for (const JobField* field : recipientFields)
      entry[field->key] =
          Utf8(record->fields[static_cast<std::size_t>(field->record)].value_or(""));
    doc["recipients"].push_back(std::move(entry));
  }
  return doc.dump(2) + "\n";
}

// With two recipients, the first fax number only sets started, the second queues the first
// recipient, and the end queues the second if queueLast is set. A refusal stops at once, and
// recipients queued before it are not taken back.
bool QueueJob(faxbridge::TovWinFax& fax, const Job& job, bool queueLast) {
  bool started = false;
  for (const SendStep& step : job) {
    if (step.field->record == 0) {
      // Must come before SetField, which would overwrite the fax number of the recipient still
      // waiting to be queued.
      if (started && !fax.AddRecipient()) return false;
      started = true;
    }
    SetField(fax, step);
  }
  // A job without recipients succeeds with nothing queued, even with queueLast.
  return !queueLast || !started || fax.AddRecipient();
}

}  // namespace faxbridge_cli
