#include <vcl/win32/DdemlTransport.h>

#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

#include <vcl/win32/DdemlTestHooks.h>
#include <vcl/win32/TransactionOutcome.h>

namespace vcl::win32 {

namespace {

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// The calling thread's DDEML client instances, made on first use. The first serves every
// conversation it can; further ones are made only for a conversation the others cannot
// carry (some DDEML implementations take one conversation per service and topic in an
// instance) and end with their last conversation. Plain thread data: nothing runs at thread
// or process exit; the system releases the instances with their thread.
struct ClientInstance {
  DWORD id = 0;
  int conversations = 0;
  bool stale = false;  // lost a conversation: ended once it holds none
};
constexpr int kMaxInstances = 8;
thread_local ClientInstance t_instances[kMaxInstances];

bool Begin(ClientInstance& slot) {
  DWORD id = 0;
  if (DdeInitializeA(&id, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  slot = {id, 0, false};
  return true;
}

void End(ClientInstance& slot) {
  DdeUninitialize(slot.id);
  slot = {};
}

HCONV ConnectOnce(DWORD instance, const AnsiString& service, const AnsiString& topic);

// A string handle freed on every way out.
class StringHandle {
 public:
  StringHandle(DWORD instance, const AnsiString& text)
      : instance_(instance), hsz_(DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI)) {}
  ~StringHandle() {
    if (hsz_ != nullptr) DdeFreeStringHandle(instance_, hsz_);
  }
  StringHandle(const StringHandle&) = delete;
  StringHandle& operator=(const StringHandle&) = delete;
  HSZ get() const { return hsz_; }

 private:
  DWORD instance_;
  HSZ hsz_;
};

class DdemlChannel;
thread_local DdemlChannel* t_channels = nullptr;  // the thread's connected conversations
thread_local int t_item_handles = 0;

class DdemlChannel final : public TDdeChannel {
 public:
  DdemlChannel(ClientInstance& instance, HCONV conv, const AnsiString& service,
               const AnsiString& topic)
      : instance_(instance), conv_(conv), name_(LowerCase(service) + "|" + LowerCase(topic)) {
    ++instance_.conversations;
    next_ = t_channels;
    t_channels = this;
  }
  ~DdemlChannel() override { Drop(); }

  // True when a connected conversation of the thread holds this service and topic.
  static bool Holds(const AnsiString& service, const AnsiString& topic) {
    const AnsiString name = LowerCase(service) + "|" + LowerCase(topic);
    for (const DdemlChannel* c = t_channels; c != nullptr; c = c->next_)
      if (c->name_ == name) return true;
    return false;
  }

  bool Poke(const AnsiString& item, const AnsiString& text) override {
    if (conv_ == nullptr) return false;
    const HSZ hszItem = ItemHandle(item);
    if (hszItem == nullptr) return false;
    return Transact(text, hszItem, CF_TEXT, XTYP_POKE);
  }

  bool Execute(const AnsiString& command) override {
    if (conv_ == nullptr) return false;
    return Transact(command, nullptr, 0, XTYP_EXECUTE);
  }

  void Disconnect() override { Drop(); }

 private:
  // A synchronous transaction of the zero-terminated text; true only when the server
  // acknowledged it. A refusal keeps the conversation; a lost one (timed out, server gone) is
  // dropped.
  bool Transact(const AnsiString& text, HSZ item, UINT format, UINT type) {
    DWORD flags = 0;
    auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str()));
    const HDDEDATA done =
        DdeClientTransaction(bytes, static_cast<DWORD>(text.size() + 1), conv_, item, format, type,
                             static_cast<DWORD>(DdeTimeout()), &flags);
    const unsigned error = done == nullptr ? DdeGetLastError(instance_.id) : DMLERR_NO_ERROR;
    switch (ClassifyTransaction(done != nullptr, error, flags)) {
      case TransactionOutcome::Accepted:
        return true;
      case TransactionOutcome::Refused:
        return false;
      case TransactionOutcome::Lost:
        break;
    }
    instance_.stale = true;
    Drop();
    return false;
  }

  // The handle of the item last poked, made again only for another item; freed with the
  // conversation.
  HSZ ItemHandle(const AnsiString& item) {
    if (item_handle_ != nullptr && item_ == item) return item_handle_;
    FreeItemHandle();
    item_handle_ = DdeCreateStringHandleA(instance_.id, item.c_str(), CP_WINANSI);
    if (item_handle_ == nullptr) return nullptr;
    ++t_item_handles;
    item_ = item;
    return item_handle_;
  }
  void FreeItemHandle() {
    if (item_handle_ == nullptr) return;
    DdeFreeStringHandle(instance_.id, item_handle_);
    item_handle_ = nullptr;
    --t_item_handles;
  }

  void Drop() {
    if (conv_ == nullptr) return;
    FreeItemHandle();
    // A conversation whose server went away may not let go: renew the instance then.
    if (!DdeDisconnect(conv_)) instance_.stale = true;
    conv_ = nullptr;
    for (DdemlChannel** link = &t_channels; *link != nullptr; link = &(*link)->next_) {
      if (*link == this) {
        *link = next_;
        break;
      }
    }
    if (--instance_.conversations == 0 && (instance_.stale || &instance_ != &t_instances[0]))
      End(instance_);
  }

  ClientInstance& instance_;
  HCONV conv_;
  AnsiString name_;
  AnsiString item_;
  HSZ item_handle_ = nullptr;
  DdemlChannel* next_ = nullptr;
};

class Ddeml final : public TDdeTransport {
 public:
  std::unique_ptr<TDdeChannel> Connect(const AnsiString& service,
                                       const AnsiString& topic) override {
    bool askedIdle = false;
    for (ClientInstance& slot : t_instances) {
      if (slot.id == 0) continue;
      if (HCONV conv = ConnectOnce(slot.id, service, topic))
        return std::make_unique<DdemlChannel>(slot, conv, service, topic);
      askedIdle = askedIdle || slot.conversations == 0;
    }
    // An instance may carry only one conversation per service and topic: when busy instances
    // already hold this one, a fresh instance asks again.
    if (askedIdle || (t_instances[0].id != 0 && !DdemlChannel::Holds(service, topic)))
      return nullptr;
    for (ClientInstance& slot : t_instances) {
      if (slot.id != 0) continue;
      if (!Begin(slot)) return nullptr;
      if (HCONV conv = ConnectOnce(slot.id, service, topic))
        return std::make_unique<DdemlChannel>(slot, conv, service, topic);
      if (&slot != &t_instances[0]) End(slot);
      return nullptr;
    }
    return nullptr;
  }
};

HCONV ConnectOnce(DWORD instance, const AnsiString& service, const AnsiString& topic) {
  if (instance == 0) return nullptr;
  StringHandle hszService(instance, service);
  StringHandle hszTopic(instance, topic);
  if (hszService.get() == nullptr || hszTopic.get() == nullptr) return nullptr;
  return DdeConnect(instance, hszService.get(), hszTopic.get(), nullptr);
}

}  // namespace

TDdeTransport& DdemlTransport() {
  static Ddeml* transport = new Ddeml;
  return *transport;
}

int DdemlOpenConversations() {
  int open = 0;
  for (const ClientInstance& slot : t_instances) open += slot.conversations;
  return open;
}

int DdemlItemStringHandles() { return t_item_handles; }

}  // namespace vcl::win32
