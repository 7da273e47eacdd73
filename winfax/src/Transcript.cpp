/*
 * Writes the service's events to a stream as JSON, one object to a line. An event's method calls
 * Begin, then Field and Accepted as needed, then End, which sends the finished line out in one
 * write. All of them build on the shared line_, so one event must be ended before the next begins.
 */
#include <winfax/Transcript.h>

#include <winfax/Json.h>

namespace winfax {

Transcript::~Transcript() {
  try {
    out_.flush();
  } catch (...) {
    // The stream throws only when told to; a destructor must not.
  }
}

void Transcript::Connect(ConvId conv, const std::string& service, const std::string& topic,
                         bool accepted) {
  Begin(conv, "connect");
  Field("service", service);
  Field("topic", topic);
  Accepted(accepted);
  End(true);
}

void Transcript::Poke(ConvId conv, const std::string& item, const std::string& text, bool accepted,
                      const std::string& fault) {
  Begin(conv, "poke");
  Field("item", item);
  Field("text", text);
  Accepted(accepted);
  if (!fault.empty()) Field("fault", fault);
  // Not flushed: a poke's line may stay in the stream's buffer until a later event or the
  // destructor flushes it, so a crash can lose the latest pokes.
  End(false);
}

void Transcript::Execute(ConvId conv, const std::string& command, bool accepted,
                         const std::string& fault) {
  Begin(conv, "execute");
  Field("command", command);
  Accepted(accepted);
  // Left out when empty, so a line without a fault member had none to report.
  if (!fault.empty()) Field("fault", fault);
  End(true);
}

void Transcript::Disconnect(ConvId conv) {
  Begin(conv, "disconnect");
  End(true);
}

void Transcript::JobHandedOver(ConvId conv, const std::string& file) {
  Begin(conv, "job");
  Field("outcome", "handed-over");
  Field("file", file);
  End(true);
}

void Transcript::JobDelivered(ConvId conv, const std::string& to) {
  Begin(conv, "job");
  Field("outcome", "delivered");
  Field("to", to);
  End(true);
}

void Transcript::JobDiscarded(ConvId conv, const std::string& reason) {
  Begin(conv, "job");
  Field("outcome", "discarded");
  Field("reason", reason);
  End(true);
}

void Transcript::JobFailed(ConvId conv, const std::string& reason) {
  Begin(conv, "job");
  Field("outcome", "failed");
  Field("reason", reason);
  End(true);
}

// Clearing line_ here also gets rid of a line that an exception cut short. The brace opened here
// is closed by End; a disconnect of conversation 3 becomes {"conv":3,"event":"disconnect"}.
void Transcript::Begin(ConvId conv, const char* event) {
  line_.clear();
  line_ += "{\"conv\":";
  line_ += std::to_string(conv);
  line_ += ",\"event\":";
  json::AppendQuoted(line_, event);
}

// The name goes in as it is, without escaping, so it must be plain text such as the literals
// above; the value may hold quotes or control characters.
void Transcript::Field(const char* name, std::string_view value) {
  line_ += ",\"";
  line_ += name;
  line_ += "\":";
  json::AppendQuoted(line_, value);
}

void Transcript::Accepted(bool accepted) {
  line_ += accepted ? ",\"accepted\":true" : ",\"accepted\":false";
}

void Transcript::End(bool flush) {
  line_ += "}\n";
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  if (flush) out_.flush();
}

}  // namespace winfax
