// The stand-in for WinFax: its DDE protocol, independent of the transport that carries it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include <winfaxsim/Job.h>
#include <winfaxsim/JobStructure.h>
#include <winfaxsim/Outbox.h>
#include <winfaxsim/Transcript.h>

namespace winfaxsim {

using ClientId = std::uint64_t;

inline constexpr const char* kService = "FAXMNG32";
inline constexpr const char* kTransmitTopic = "TRANSMIT";
inline constexpr const char* kControlTopic = "CONTROL";
inline constexpr const char* kSendFaxItem = "sendfax";

// Faults the stand-in can be told to make.
struct Faults {
  std::string refuseConnectTopic;  // refuse every connect on this topic; empty: none
  unsigned refusePoke = 0;         // refuse the Nth poke received (from 1); 0: none
  bool refuseMacro = false;        // refuse "ReceiveFaxNow"
  // Slow and fatal faults, made by the DDEML front end:
  unsigned answerDelayMs = 0;   // answer each poke and execute only after this long
  unsigned exitAfterPokes = 0;  // answer this many pokes, then exit abruptly at the next; 0: never
};

class WinFaxSim {
 public:
  WinFaxSim(std::ostream& transcript, std::filesystem::path outbox, Faults faults = {});

  bool Connect(ConvId conv, ClientId client, const std::string& service, const std::string& topic);
  // Names the client of a conversation accepted before its client was known.
  void SetClient(ConvId conv, ClientId client);
  bool Poke(ConvId conv, const std::string& item, const std::string& text);
  bool Execute(ConvId conv, const std::string& command);
  // The same for data as DDE carries it, the text and exactly one terminating zero; data of
  // another form is refused and recorded with its fault.
  bool PokeWireText(ConvId conv, const std::string& item, const std::string& bytes);
  bool ExecuteWireText(ConvId conv, const std::string& bytes);
  // Ends a conversation. A TRANSMIT conversation hands its job over when every poke on it was
  // accepted, the job has the structure that faxbridge gives it, and a CONTROL conversation of
  // the same client is open; otherwise the job is discarded with the first reason met. A job
  // that cannot be written to the outbox fails: it is recorded with the reason and reported on
  // standard error, and nothing is thrown.
  void Disconnect(ConvId conv);

  unsigned JobsHandedOver() const { return handed_over_; }
  // Jobs to hand over that could not be written to the outbox.
  unsigned JobsFailed() const { return failed_; }
  unsigned PokesReceived() const { return pokes_; }
  const Faults& ActiveFaults() const { return faults_; }
  size_t OpenConversations() const { return conversations_.size(); }
  const Outbox& JobOutbox() const { return outbox_; }

 private:
  enum class Topic : std::uint8_t { Transmit, Control };
  struct Conversation {
    ClientId client;
    Topic topic;
    FaxJob job;
    JobStructure structure;
    std::string fault;  // the first fault met in the job; empty while none
  };

  void MarkPokeRefused(ConvId conv);
  std::string DiscardReason(const Conversation& ended) const;
  bool ControlOpenFor(ClientId client) const;

  Transcript transcript_;
  Outbox outbox_;
  Faults faults_;
  std::map<ConvId, Conversation> conversations_;
  unsigned pokes_ = 0;
  unsigned handed_over_ = 0;
  unsigned failed_ = 0;
};

}  // namespace winfaxsim
