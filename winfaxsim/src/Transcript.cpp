/*
 * Builds each event as one JSON object on a line of its own. The public methods put their fields
 * together as text and hand it to Line, which adds the conversation and event name in front and
 * writes the whole.
 */
#include <winfaxsim/Transcript.h>

#include <winfaxsim/Json.h>

namespace winfaxsim {

namespace {
// Starts with a comma because it always follows an earlier member of the object. The name is not
// escaped, so it must be a plain literal; the value may hold any bytes.
std::string Field(const char* name, const std::string& value) {
  return std::string(",\"") + name + "\":" + json::Quote(value);
}
std::string Accepted(bool accepted) {
  return std::string(",\"accepted\":") + (accepted ? "true" : "false");
}
// With no fault the member is left out altogether, not written as an empty string.
std::string Fault(const std::string& fault) {
  return fault.empty() ? std::string() : Field("fault", fault);
}
}  // namespace

void Transcript::Connect(ConvId conv, const std::string& service, const std::string& topic,
                         bool accepted) {
  Line(conv, "connect", Field("service", service) + Field("topic", topic) + Accepted(accepted));
}

void Transcript::Poke(ConvId conv, const std::string& item, const std::string& text, bool accepted,
                      const std::string& fault) {
  Line(conv, "poke", Field("item", item) + Field("text", text) + Accepted(accepted) + Fault(fault));
}

void Transcript::Execute(ConvId conv, const std::string& command, bool accepted,
                         const std::string& fault) {
  Line(conv, "execute", Field("command", command) + Accepted(accepted) + Fault(fault));
}

void Transcript::Disconnect(ConvId conv) { Line(conv, "disconnect", ""); }

// The three job outcomes share the event name "job"; a reader tells them apart by "outcome".
void Transcript::JobHandedOver(ConvId conv, const std::string& file) {
  Line(conv, "job", Field("outcome", "handed-over") + Field("file", file));
}

void Transcript::JobDiscarded(ConvId conv, const std::string& reason) {
  Line(conv, "job", Field("outcome", "discarded") + Field("reason", reason));
}

void Transcript::JobFailed(ConvId conv, const std::string& reason) {
  Line(conv, "job", Field("outcome", "failed") + Field("reason", reason));
}

// The rest must be empty or begin with a comma. With an empty rest, conversation 7 gives
// {"conv":7,"event":"disconnect"}. The flush after each line lets a reader follow along and keeps
// earlier events if the process ends abruptly.
void Transcript::Line(ConvId conv, const std::string& event, const std::string& rest) {
  out_ << "{\"conv\":" << conv << ",\"event\":" << json::Quote(event) << rest << "}\n";
  out_.flush();
}

}  // namespace winfaxsim
