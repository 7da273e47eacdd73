// The DDEML front end of the protocol core: serves "FAXMNG32" to other processes, for
// `faxbridge serve` and the test stand-in winfaxsim.exe alike.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include <winfax/Service.h>

namespace winfax {

class DdemlServer {
 public:
  // Serves `core`; `program` names the process in what the server reports on standard error.
  DdemlServer(Service& core, std::string program) : core_(core), program_(std::move(program)) {}
  ~DdemlServer() { Stop(); }
  DdemlServer(const DdemlServer&) = delete;
  DdemlServer& operator=(const DdemlServer&) = delete;

  // Registers the service on the calling thread, which must then pump messages.
  bool Start();
  // Unregisters the service and ends the instance (its clients' conversations go with it).
  void Stop();
  // Gives the outcome of an execute the core left to be decided later (MacroAnswer::Later), from
  // any thread: its client, held until then, gets the answer. A conversation ended meanwhile is
  // passed over.
  void Decide(ConvId conv, bool accepted);

 private:
  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                    HDDEDATA data, ULONG_PTR, ULONG_PTR);
  HDDEDATA Handle(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data);
  HDDEDATA Execute(HCONV conv, ConvId id, HDDEDATA data);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Decided(ConvId id, bool accepted);
  std::string Query(HSZ hsz) const;
  static std::string Bytes(HDDEDATA data);

  Service& core_;
  std::string program_;
  DWORD instance_ = 0;
  HSZ service_name_ = nullptr;
  std::map<HCONV, ConvId> conversations_;
  ConvId next_conv_ = 1;
  // Accepted by XTYP_CONNECT, not yet confirmed, oldest first, with their topics: the connects
  // of several clients may all come before their confirmations.
  std::deque<std::pair<std::string, ConvId>> pending_;
  // Executes held (CBR_BLOCK) until decided, with their macros; and those decided, whose
  // answer DDEML asks for again once the conversation is enabled.
  std::map<HCONV, std::string> held_;
  std::map<HCONV, bool> decided_;
  // A window of the serving thread: decisions made on other threads are posted to it.
  std::atomic<HWND> window_ = nullptr;
};

}  // namespace winfax
