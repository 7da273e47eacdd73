#include <vcl/win32/DdemlTransport.h>

#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

namespace vcl::win32 {

namespace {

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// The calling thread's DDEML client instance. Plain thread data: nothing runs at thread or
// process exit; the system releases the instance with its thread.
struct ThreadInstance {
  DWORD id = 0;
  int conversations = 0;
};
thread_local ThreadInstance t_instance;

DWORD Instance() {
  if (t_instance.id == 0) {
    DWORD id = 0;
    if (DdeInitializeA(&id, ClientCallback, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR)
      t_instance.id = id;
  }
  return t_instance.id;
}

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

class DdemlChannel final : public TDdeChannel {
 public:
  DdemlChannel(DWORD instance, HCONV conv) : instance_(instance), conv_(conv) {
    ++t_instance.conversations;
  }
  ~DdemlChannel() override { Drop(); }

  bool Poke(const AnsiString& item, const AnsiString& text) override {
    if (conv_ == nullptr) return false;
    StringHandle hszItem(instance_, item);
    if (hszItem.get() == nullptr) return false;
    return Transact(text, hszItem.get(), CF_TEXT, XTYP_POKE);
  }

  bool Execute(const AnsiString& command) override {
    if (conv_ == nullptr) return false;
    return Transact(command, nullptr, 0, XTYP_EXECUTE);
  }

 private:
  // A synchronous transaction of the zero-terminated text; true only when the server
  // acknowledged it. A failed transaction (timed out, server gone) loses the conversation:
  // a late acknowledgement must never complete a later one.
  bool Transact(const AnsiString& text, HSZ item, UINT format, UINT type) {
    DWORD flags = 0;
    auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str()));
    const HDDEDATA done =
        DdeClientTransaction(bytes, static_cast<DWORD>(text.size() + 1), conv_, item, format, type,
                             static_cast<DWORD>(DdeTimeout()), &flags);
    if (done == nullptr) {
      Drop();
      return false;
    }
    return (flags & DDE_FACK) != 0;
  }

  void Drop() {
    if (conv_ == nullptr) return;
    DdeDisconnect(conv_);
    conv_ = nullptr;
    --t_instance.conversations;
  }

  DWORD instance_;
  HCONV conv_;
};

class Ddeml final : public TDdeTransport {
 public:
  std::unique_ptr<TDdeChannel> Connect(const AnsiString& service,
                                       const AnsiString& topic) override {
    const DWORD instance = Instance();
    if (instance == 0) return nullptr;
    StringHandle hszService(instance, service);
    StringHandle hszTopic(instance, topic);
    if (hszService.get() == nullptr || hszTopic.get() == nullptr) return nullptr;
    const HCONV conv = DdeConnect(instance, hszService.get(), hszTopic.get(), nullptr);
    if (conv == nullptr) return nullptr;
    return std::make_unique<DdemlChannel>(instance, conv);
  }
};

}  // namespace

TDdeTransport& DdemlTransport() {
  static Ddeml* transport = new Ddeml;
  return *transport;
}

int DdemlOpenConversations() { return t_instance.conversations; }

}  // namespace vcl::win32
