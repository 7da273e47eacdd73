/*
 * Connects DDE clients to servers inside one process, without Windows messages. A transport
 * carries a client's id into Connect, which finds the server by service name, asks it to accept
 * and returns a channel. The channel keeps only a conversation number and looks the server up for
 * each request, so a server that has gone is noticed. The maps are guarded by one mutex, which is
 * released before a server is called.
 */
#include <vcl/headless/DdeBroker.h>

#include <utility>

namespace vcl {

// One conversation as its client sees it. It refers to the broker without owning it, so the broker
// must outlive it.
class TDdeBroker::Channel final : public TDdeChannel {
 public:
  Channel(TDdeBroker& broker, TDdeConvId conv) : broker_(broker), conv_(conv) {}
  ~Channel() override {
    try {
      Disconnect();
    } catch (...) {
      // Ended all the same; a destructor has no caller to tell that the server failed.
    }
  }

  // The server's failure to end the conversation passes on; the broker has ended it already.
  void Disconnect() override {
    // The number is cleared before End is called, so a second Disconnect, or the destructor after
    // a Disconnect that threw, does nothing. 0 stands for an ended conversation.
    if (const TDdeConvId conv = std::exchange(conv_, 0); conv != 0) broker_.End(conv);
  }

  bool Poke(const AnsiString& item, const AnsiString& text) override {
    // Null once the conversation has ended or its service was unregistered; the request then just
    // returns false.
    TDdeServer* server = broker_.ServerOf(conv_);
    return server != nullptr && server->Poke(conv_, item, text);
  }
  bool Execute(const AnsiString& command) override {
    TDdeServer* server = broker_.ServerOf(conv_);
    return server != nullptr && server->Execute(conv_, command);
  }

 private:
  TDdeBroker& broker_;
  TDdeConvId conv_;
};

class TDdeBroker::ClientTransportImpl final : public TDdeTransport {
 public:
  ClientTransportImpl(TDdeBroker& broker, TDdeClientId client) : broker_(broker), client_(client) {}
  std::unique_ptr<TDdeChannel> Connect(const AnsiString& service,
                                       const AnsiString& topic) override {
    return broker_.Connect(client_, service, topic);
  }

 private:
  TDdeBroker& broker_;
  TDdeClientId client_;
};

TDdeBroker::TDdeBroker() : default_transport_(ClientTransport(kDefaultClient)) {}

TDdeBroker::~TDdeBroker() = default;

// Names are stored in lower case, so they match whatever their case. A second registration raises
// and leaves the first in place. The server is not owned.
void TDdeBroker::RegisterService(const AnsiString& service, TDdeServer& server) {
  std::lock_guard lock(mutex_);
  if (!services_.emplace(LowerCase(service), &server).second)
    throw EDdeError("The DDE service " + service + " is already registered");
}

void TDdeBroker::UnregisterService(const AnsiString& service) {
  std::lock_guard lock(mutex_);
  const auto it = services_.find(LowerCase(service));
  if (it == services_.end()) return;
  // The entries stay, with no server: later requests fail, and End can still remove them without
  // calling a server that may be gone.
  for (auto& [id, server] : conversations_)
    if (server == it->second) server = nullptr;
  services_.erase(it);
}

std::unique_ptr<TDdeTransport> TDdeBroker::ClientTransport(TDdeClientId client) {
  return std::make_unique<ClientTransportImpl>(*this, client);
}

std::unique_ptr<TDdeChannel> TDdeBroker::Connect(TDdeClientId client, const AnsiString& service,
                                                 const AnsiString& topic) {
  TDdeServer* server = nullptr;
  TDdeConvId conv = 0;
  {
    std::lock_guard lock(mutex_);
    const auto it = services_.find(LowerCase(service));
    if (it == services_.end()) return nullptr;
    server = it->second;
    conv = next_conv_++;
  }
  // Called without the lock, so the server may use the broker from inside. The conversation is
  // entered only after it accepts; a refusal leaves no entry but uses up the number.
  if (!server->Connect(conv, client, service, topic)) return nullptr;
  {
    std::lock_guard lock(mutex_);
    conversations_.emplace(conv, server);
  }
  return std::make_unique<Channel>(*this, conv);
}

TDdeServer* TDdeBroker::ServerOf(TDdeConvId conv) {
  std::lock_guard lock(mutex_);
  const auto it = conversations_.find(conv);
  return it == conversations_.end() ? nullptr : it->second;
}

// The entry is removed before the server hears of it, so the conversation is over even if the
// server throws. An unknown number is ignored.
void TDdeBroker::End(TDdeConvId conv) {
  TDdeServer* server = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto it = conversations_.find(conv);
    if (it == conversations_.end()) return;
    server = it->second;
    conversations_.erase(it);
  }
  if (server != nullptr) server->Disconnect(conv);
}

TDdeBroker& DdeBroker() {
  // Never deleted, so channels that are destroyed while the program exits still find their broker.
  static TDdeBroker* broker = new TDdeBroker;
  return *broker;
}

}  // namespace vcl
