// The in-process DDE broker: servers register a service name; client conversations reach
// them by direct, synchronous calls. Text passes byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <vcl/DdeMan.h>

namespace vcl {

// A conversation and a client, as the broker numbers them.
using TDdeConvId = std::uint32_t;
using TDdeClientId = std::uint32_t;

class EDdeError : public Exception {
 public:
  using Exception::Exception;
};

// A server as the broker sees it. Each call is acknowledged (true) or refused (false).
class TDdeServer {
 public:
  virtual ~TDdeServer() = default;
  // A client asks for a conversation on service and topic.
  virtual bool Connect(TDdeConvId conv, TDdeClientId client, const AnsiString& service,
                       const AnsiString& topic) = 0;
  // A poke of text into item.
  virtual bool Poke(TDdeConvId conv, const AnsiString& item, const AnsiString& text) = 0;
  // A command to execute.
  virtual bool Execute(TDdeConvId conv, const AnsiString& command) = 0;
  // The client ended an accepted conversation.
  virtual void Disconnect(TDdeConvId conv) = 0;
};

// The in-process DDE broker: connects the client conversations of its transport to the server
// registered for the service, in the same process.
class TDdeBroker {
 public:
  // The client every conversation made through Transport() belongs to.
  static constexpr TDdeClientId kDefaultClient = 1;

  TDdeBroker();
  ~TDdeBroker();
  TDdeBroker(const TDdeBroker&) = delete;
  TDdeBroker& operator=(const TDdeBroker&) = delete;

  // Service names compare without regard to case; a name is served by one server at a time.
  void RegisterService(const AnsiString& service, TDdeServer& server);
  // Its open conversations go dead: they refuse everything and their end is not reported.
  void UnregisterService(const AnsiString& service);

  // A transport whose conversations belong to the given client.
  std::unique_ptr<TDdeTransport> ClientTransport(TDdeClientId client);
  // The transport of the default client.
  TDdeTransport& Transport() { return *default_transport_; }

 private:
  class Channel;
  class ClientTransportImpl;

  std::unique_ptr<TDdeChannel> Connect(TDdeClientId client, const AnsiString& service,
                                       const AnsiString& topic);
  TDdeServer* ServerOf(TDdeConvId conv);
  void End(TDdeConvId conv);

  std::mutex mutex_;
  std::map<AnsiString, TDdeServer*> services_;       // by lower-case name
  std::map<TDdeConvId, TDdeServer*> conversations_;  // null: the server went away
  TDdeConvId next_conv_ = 1;
  std::unique_ptr<TDdeTransport> default_transport_;
};

// The process's broker, made on first use.
TDdeBroker& DdeBroker();

}  // namespace vcl
