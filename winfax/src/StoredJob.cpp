#include <winfax/StoredJob.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include <winfax/Json.h>

#include "JsonValue.h"
#include "NewFile.h"

namespace winfax {

namespace {

// Two items a and b come out as ["a", "b"], no items as [].
void AppendList(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    json::AppendQuoted(out, items[i]);
  }
  out += ']';
}

std::string DeliveryJson(const DeliveryState& d) {
  std::string out = "{\n    \"state\": ";
  json::AppendQuoted(out, d.State);
  out += ",\n    \"tag\": ";
  json::AppendQuoted(out, d.Tag);
  out += ",\n    \"job_ids\": ";
  AppendList(out, d.JobIds);
  out += ",\n    \"delivered_at\": ";
  json::AppendQuoted(out, d.DeliveredAt);
  out += ",\n    \"reason\": ";
  json::AppendQuoted(out, d.Reason);
  out += ",\n    \"attempts\": [";
  for (size_t i = 0; i < d.Attempts.size(); ++i) {
    const DeliveryAttempt& a = d.Attempts[i];
    out += i ? ",\n      {\"at\": " : "\n      {\"at\": ";
    json::AppendQuoted(out, a.At);
    out += ", \"outcome\": ";
    json::AppendQuoted(out, a.Outcome);
    out += ", \"reason\": ";
    json::AppendQuoted(out, a.Reason);
    out += ", \"job_ids\": ";
    AppendList(out, a.JobIds);
    out += '}';
  }
  out += d.Attempts.empty() ? "]\n  }" : "\n    ]\n  }";
  return out;
}

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what) {
  throw OutboxError(file.string() + ": " + what);
}

// A member under its name, or under the name files written before the names were snake_case
// gave it.
const json::Value* Member(const json::Value& object, std::string_view name,
                          std::string_view oldName) {
  const json::Value* v = object.Find(name);
  return v != nullptr || oldName.empty() ? v : object.Find(oldName);
}

std::string TextOf(const std::filesystem::path& file, const json::Value& object,
                   std::string_view name, std::string_view oldName = {}) {
  const json::Value* v = Member(object, name, oldName);
  if (v == nullptr) return {};
  if (v->Type != json::Value::Kind::String) Fail(file, std::string(name) + " is not a string");
  return v->Text;
}

std::vector<std::string> ListOf(const std::filesystem::path& file, const json::Value& object,
                                std::string_view name, std::string_view oldName = {}) {
  std::vector<std::string> items;
  const json::Value* v = Member(object, name, oldName);
  if (v == nullptr) return items;
  if (v->Type != json::Value::Kind::Array) Fail(file, std::string(name) + " is not a list");
  for (const json::Value& item : v->Items) {
    if (item.Type != json::Value::Kind::String)
      Fail(file, std::string(name) + " holds a value that is not a string");
    items.push_back(item.Text);
  }
  return items;
}

}  // namespace

std::string ToJson(const StoredJob& stored) {
  std::string out = stored.Job.ToJson();
  // The job's object ends "\n}\n": the state goes in as its last member.
  const size_t end = out.rfind("\n}");
  // The tail cut off here is put back behind the new member. The comma in front is right only
  // because the job's object already has members.
  out.replace(end, std::string::npos,
              ",\n  \"delivery\": " + DeliveryJson(stored.Delivery) + "\n}\n");
  return out;
}

StoredJob ReadStoredJob(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) Fail(file, "cannot be read");
  json::Value root;
  try {
    root = json::Parse(bytes.str());
  } catch (const json::ParseError& error) {
    Fail(file, std::string("not a job file: ") + error.what());
  }
  if (root.Type != json::Value::Kind::Object) Fail(file, "not a job file: no object");

  StoredJob stored;
  // The protocol core, not the file's other members, says what the job is.
  const std::vector<std::string> commands = ListOf(file, root, "commands");
  for (const std::string& text : commands) {
    std::optional<Command> command = ParseCommand(text);
    if (!command) Fail(file, "a command that is not WinFax's: " + text);
    stored.Job.Apply(text, std::move(*command));
  }
  if (const json::Value* d = root.Find("delivery")) {
    if (d->Type != json::Value::Kind::Object) Fail(file, "delivery is not an object");
    DeliveryState& state = stored.Delivery;
    state.State = TextOf(file, *d, "state");
    if (state.State != "pending" && state.State != "delivered" && state.State != "failed")
      Fail(file, "an unknown delivery state: " + state.State);
    state.Tag = TextOf(file, *d, "tag");
    state.JobIds = ListOf(file, *d, "job_ids", "jobIds");
    state.DeliveredAt = TextOf(file, *d, "delivered_at", "deliveredAt");
    state.Reason = TextOf(file, *d, "reason");
    if (const json::Value* attempts = d->Find("attempts")) {
      if (attempts->Type != json::Value::Kind::Array) Fail(file, "attempts is not a list");
      for (const json::Value& a : attempts->Items) {
        if (a.Type != json::Value::Kind::Object) Fail(file, "an attempt is not an object");
        state.Attempts.push_back({TextOf(file, a, "at"), TextOf(file, a, "outcome"),
                                  TextOf(file, a, "reason"), ListOf(file, a, "job_ids", "jobIds")});
      }
    }
  }
  return stored;
}

// For job-0001.json the new text goes to job-0001.json.rewrite in the same folder, which keeps the
// rename within one volume. A crash before the rename leaves the old file whole. Two writers on
// the same file would delete each other's partial file.
void RewriteStoredJob(const std::filesystem::path& file, const StoredJob& stored) {
  const std::filesystem::path partial = file.string() + ".rewrite";
  std::error_code error = WriteNewFile(partial, ToJson(stored));
  if (error == std::errc::file_exists) {
    // Left by an attempt that died before its rename: only this server writes here.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    error = WriteNewFile(partial, ToJson(stored));
  }
  if (error) Fail(partial, "cannot be written: " + error.message());
  error = RenameReplacing(partial, file);
  // The old file still stands under its name; just the new text is given up.
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    Fail(file, "cannot be replaced: " + error.message());
  }
}

// Fractions of a second are not shown: half a second after the Unix epoch gives
// 1970-01-01T00:00:00Z. Those 20 characters and the terminating zero fit the buffer.
std::string UtcTimestamp(std::chrono::system_clock::time_point when) {
  const std::time_t now = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of the POSIX one.
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

}  // namespace winfax
