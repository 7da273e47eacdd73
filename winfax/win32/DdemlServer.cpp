#include <winfax/win32/DdemlServer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace winfax {

namespace {
DdemlServer* g_server = nullptr;  // DDEML calls back into a plain function
constexpr std::size_t kMaxPending = 64;
constexpr UINT kDecidedMessage = WM_APP + 1;  // wParam the conversation, lParam the outcome
constexpr const char* kWindowClass = "FaxbridgeDdemlServer";

bool SameName(const std::string& a, const std::string& b) {
  // tolower is undefined for negative values, which a plain char above 127 can have; hence the
  // casts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

bool DdemlServer::Start() {
  g_server = this;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // fails harmlessly when registered already
  const HWND window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      windowClass.hInstance, nullptr);
  if (window == nullptr) return false;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
  const UINT flags = APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_REQUESTS |
                     CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
  if (DdeInitializeA(&instance_, Callback, flags, 0) != DMLERR_NO_ERROR) return false;
  service_name_ = DdeCreateStringHandleA(instance_, kService, CP_WINANSI);
  return service_name_ != nullptr &&
         DdeNameService(instance_, service_name_, nullptr, DNS_REGISTER) != nullptr;
}

void DdemlServer::Stop() {
  if (const HWND window = window_.exchange(nullptr); window != nullptr) DestroyWindow(window);
  if (instance_ == 0) return;
  DdeNameService(instance_, service_name_, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(instance_, service_name_);
  DdeUninitialize(instance_);
  instance_ = 0;
  service_name_ = nullptr;
  g_server = nullptr;
  held_.clear();
  decided_.clear();
}

// Posts the outcome instead of touching the maps, so the work is done on the window's thread even
// when the decision is made on another. After Stop there is no window and the decision is dropped.
void DdemlServer::Decide(ConvId conv, bool accepted) {
  const HWND window = window_;
  if (window != nullptr) PostMessageA(window, kDecidedMessage, conv, accepted ? 1 : 0);
}

LRESULT CALLBACK DdemlServer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kDecidedMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* server = reinterpret_cast<DdemlServer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (server != nullptr) server->Decided(static_cast<ConvId>(wParam), lParam != 0);
  return 0;
}

void DdemlServer::Decided(ConvId id, bool accepted) {
  const auto it = std::find_if(conversations_.begin(), conversations_.end(),
                               [id](const auto& c) { return c.second == id; });
  if (it == conversations_.end()) return;
  const HCONV conv = it->first;
  const auto held = held_.find(conv);
  if (held == held_.end()) return;
  core_.MacroDecided(id, held->second, accepted);
  held_.erase(held);
  decided_[conv] = accepted;
  // DDEML hands the held execute to the callback again, which answers it from decided_.
  DdeEnableCallback(instance_, conv, EC_ENABLEALL);
}

HDDEDATA CALLBACK DdemlServer::Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                        HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  if (g_server == nullptr) return nullptr;
  // No exception may unwind through DDEML: what fails is reported, and the transaction refused.
  try {
    return g_server->Handle(type, format, conv, hsz1, hsz2, data);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", g_server->program_.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: an unknown error\n", g_server->program_.c_str());
  }
  std::fflush(stderr);
  return nullptr;
}

HDDEDATA DdemlServer::Handle(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                             HDDEDATA data) {
  switch (type) {
    case XTYP_CONNECT: {
      // hsz1 is the topic, hsz2 the service; the client is known only once confirmed.
      const ConvId id = next_conv_++;
      const std::string topic = Query(hsz1);
      const bool accepted = core_.Connect(id, 0, Query(hsz2), topic);
      if (accepted) {
        pending_.emplace_back(topic, id);
        // A connect whose client went elsewhere is never confirmed: forget the oldest.
        if (pending_.size() > kMaxPending) {
          core_.Disconnect(pending_.front().second);
          pending_.pop_front();
        }
      }
      return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(accepted ? TRUE : FALSE));
    }
    case XTYP_CONNECT_CONFIRM: {
      // The oldest connect on the conversation's topic: DDE names ignore case.
      const std::string topic = Query(hsz1);
      const auto it = std::find_if(pending_.begin(), pending_.end(),
                                   [&](const auto& p) { return SameName(p.first, topic); });
      if (it == pending_.end()) return nullptr;
      const ConvId id = it->second;
      pending_.erase(it);
      conversations_[conv] = id;
      CONVINFO info{};
      info.cb = sizeof info;
      DWORD pid = 0;
      if (DdeQueryConvInfo(conv, QID_SYNC, &info) != 0 && info.hwndPartner != nullptr)
        GetWindowThreadProcessId(info.hwndPartner, &pid);
      core_.SetClient(id, pid);
      return nullptr;
    }
    case XTYP_POKE: {
      core_.Arriving(Arrival::Poke);
      const auto it = conversations_.find(conv);
      if (it == conversations_.end()) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
      // Commands come as CF_TEXT; other formats are refused unseen.
      const bool accepted =
          format == CF_TEXT && core_.PokeWireText(it->second, Query(hsz2), Bytes(data));
      return reinterpret_cast<HDDEDATA>(accepted ? DDE_FACK : DDE_FNOTPROCESSED);
    }
    case XTYP_EXECUTE: {
      // The held execute, given again once decided.
      if (const auto decided = decided_.find(conv); decided != decided_.end()) {
        const bool accepted = decided->second;
        decided_.erase(decided);
        return reinterpret_cast<HDDEDATA>(accepted ? DDE_FACK : DDE_FNOTPROCESSED);
      }
      core_.Arriving(Arrival::Execute);
      const auto it = conversations_.find(conv);
      if (it == conversations_.end()) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
      return Execute(conv, it->second, data);
    }
    case XTYP_DISCONNECT: {
      held_.erase(conv);
      decided_.erase(conv);
      const auto it = conversations_.find(conv);
      if (it != conversations_.end()) {
        core_.Disconnect(it->second);
        conversations_.erase(it);
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

HDDEDATA DdemlServer::Execute(HCONV conv, ConvId id, HDDEDATA data) {
  const auto answer = [](bool accepted) {
    return reinterpret_cast<HDDEDATA>(accepted ? DDE_FACK : DDE_FNOTPROCESSED);
  };
  // One held execute to a conversation: Wine hands a client's next one on meanwhile.
  if (held_.contains(conv)) return answer(false);
  std::string bytes = Bytes(data);
  const std::optional<bool> accepted = core_.ExecuteWireTextOrLater(id, bytes);
  if (accepted) return answer(*accepted);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  held_[conv] = bytes;
  return CBR_BLOCK;
}

// The buffer takes 255 bytes and a zero; a longer name is cut to that. The length returned leaves
// out the zero.
std::string DdemlServer::Query(HSZ hsz) const {
  char buffer[256] = {};
  const DWORD n = DdeQueryStringA(instance_, hsz, buffer, sizeof buffer, CP_WINANSI);
  return std::string(buffer, n);
}

// Every byte of the data as it arrived, its terminating zero included.
std::string DdemlServer::Bytes(HDDEDATA data) {
  // No data gives an empty string, which ReadWireText refuses for want of a terminating zero.
  if (data == nullptr) return {};
  // Called with no buffer, DdeGetData returns the size; the second call copies.
  const DWORD size = DdeGetData(data, nullptr, 0, 0);
  std::string bytes(size, '\0');
  if (size > 0) DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
  return bytes;
}

}  // namespace winfax
