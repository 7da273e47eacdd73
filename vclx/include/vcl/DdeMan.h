// DDE client conversations over a replaceable transport.
#pragma once

#include <cstdint>
#include <memory>

#include <vcl/Classes.h>

namespace vcl {

// How a client conversation links: ddeAutomatic opens its link when service and topic are set,
// ddeManual only on OpenLink.
enum class TDataMode : std::uint8_t { ddeAutomatic = 0, ddeManual = 1 };

// One established conversation with a server. Any call may throw when the platform fails.
class TDdeChannel {
 public:
  // Ends the conversation if Disconnect has not; never throws.
  virtual ~TDdeChannel() = default;
  // True when the server acknowledged the text for the item. Text is 8-bit and byte-exact.
  virtual bool Poke(const AnsiString& item, const AnsiString& text) = 0;
  // True when the server acknowledged the command.
  virtual bool Execute(const AnsiString& command) = 0;
  // Ends the conversation, passing on what fails meanwhile; it counts as ended all the same.
  virtual void Disconnect() {}
};

// Makes conversations: a platform's DDE, an in-process broker, or a test's recorder.
class TDdeTransport {
 public:
  virtual ~TDdeTransport() = default;
  // The conversation, or null when no server accepted the service and topic.
  virtual std::unique_ptr<TDdeChannel> Connect(const AnsiString& service,
                                               const AnsiString& topic) = 0;
};

// How long a synchronous DDE transaction (a poke, an execute) may take before it counts as
// failed: 5 seconds unless set. The platform's DDE transport reads it for each transaction.
inline constexpr unsigned kDefaultDdeTimeoutMs = 5000;
// Sets the timeout of the transactions of every conversation.
void SetDdeTimeout(unsigned milliseconds);
// The timeout in force.
unsigned DdeTimeout();

// Installs the transport that new conversations use (nullptr restores the platform's default).
// The caller keeps ownership.
void SetDdeTransport(TDdeTransport* transport);
// The transport new conversations use: the installed one, else the platform's default.
TDdeTransport& DdeTransport();

class TDdeClientConv;

// Watches the calls made on client conversations, in order: for tracing and for tests.
class TDdeMonitor {
 public:
  // The calls a monitor is told of; detail and result as noted.
  enum class Call : std::uint8_t {
    Create,
    Destroy,
    SetConnectMode,  // detail: "0" or "1"
    SetLink,         // detail: "service|topic"
    OpenLink,        // result: linked
    PokeData,        // detail: "item|text"; result: accepted
    ExecuteMacro,    // detail: "command|wait flag" ("0" or "1"); result: accepted
    CloseLink,
  };
  virtual ~TDdeMonitor() = default;
  // Told after each call has done its work. What it throws passes to the caller of that call,
  // except on Destroy, where a destructor cannot pass it on.
  virtual void OnCall(const TDdeClientConv& conv, Call call, const AnsiString& detail,
                      bool result) = 0;
};

// Installs a monitor (nullptr for none). The caller keeps ownership.
void SetDdeMonitor(TDdeMonitor* monitor);

// A DDE client conversation: set the service and topic, open the link, poke or execute, close.
class TDdeClientConv : public TComponent {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  // Uses the transport installed when it is created.
  explicit TDdeClientConv(TComponent* owner);
  ~TDdeClientConv() override;

  // How the conversation links (ddeAutomatic unless set).
  TDataMode ConnectMode() const { return connect_mode_; }
  void SetConnectMode(TDataMode mode);

  // The service and topic recorded by SetLink.
  const AnsiString& DdeService() const { return service_; }
  const AnsiString& DdeTopic() const { return topic_; }
  // Records service and topic. In automatic mode an unlinked conversation then opens its link;
  // a linked one keeps its link until CloseLink. The result is true when the link is open.
  bool SetLink(const AnsiString& service, const AnsiString& topic);

  // Connects to the recorded service and topic; true when linked.
  bool OpenLink();
  bool Linked() const { return channel_ != nullptr; }
  // True when the server accepted the text; false when unlinked or refused.
  bool PokeData(const AnsiString& item, const AnsiString& data);
  // True when the server accepted the command; false when unlinked or refused.
  // Every call is synchronous whatever waitFlg says; monitors see the flag.
  bool ExecuteMacro(const AnsiString& command, bool waitFlg);
  // Ends the link; harmless when there is none. When ending it fails, the failure passes to
  // the caller and the conversation is unlinked all the same.
  void CloseLink();

 private:
  void Notify(TDdeMonitor::Call call, const AnsiString& detail = {}, bool result = true) const;

  TDdeTransport& transport_;
  TDataMode connect_mode_ = TDataMode::ddeAutomatic;
  AnsiString service_;
  AnsiString topic_;
  std::unique_ptr<TDdeChannel> channel_;
};

}  // namespace vcl
