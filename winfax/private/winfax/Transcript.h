// The transcript: JSON Lines, one event per line. Pokes, the bulk of a job, are not flushed one
// by one: every other event flushes the stream, so a conversation's lines are all out by the time
// it ends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <winfax/Conversation.h>

namespace winfax {

// The transcript: one JSON object a line for each event, written to a stream.
class Transcript {
 public:
  // Writes to out, which must outlive it.
  explicit Transcript(std::ostream& out) : out_(out) {}
  // Flushes what is left (a conversation still open); a failing stream is left as it is.
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // A connect asked for, and whether it was accepted.
  void Connect(ConvId conv, const std::string& service, const std::string& topic, bool accepted);
  // `fault` names what was wrong with data refused as it arrived; empty for none.
  void Poke(ConvId conv, const std::string& item, const std::string& text, bool accepted,
            const std::string& fault = {});
  // An execute, and whether it was accepted.
  void Execute(ConvId conv, const std::string& command, bool accepted,
               const std::string& fault = {});
  // A conversation ended.
  void Disconnect(ConvId conv);
  // The conversation's job was written to the outbox as file.
  void JobHandedOver(ConvId conv, const std::string& file);
  // A job handed to a job handler instead of the outbox; `to` says where it went.
  void JobDelivered(ConvId conv, const std::string& to);
  // The conversation's job was discarded, for reason.
  void JobDiscarded(ConvId conv, const std::string& reason);
  // A job to hand over that could not be written to the outbox or that its handler failed.
  void JobFailed(ConvId conv, const std::string& reason);

 private:
  // A line is built in line_, whose room is kept from line to line.
  void Begin(ConvId conv, const char* event);
  void Field(const char* name, std::string_view value);
  void Accepted(bool accepted);
  void End(bool flush);

  std::ostream& out_;
  std::string line_;
};

}  // namespace winfax
