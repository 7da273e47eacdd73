// The DDEML front end of the protocol core: serves "FAXMNG32" to other processes, for
// winfaxsim.exe and `faxbridge serve` alike.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

#include <deque>
#include <map>
#include <string>
#include <utility>

#include <winfax/Service.h>

namespace winfax {

class DdemlServer {
 public:
  // `program` names the process in what the server reports on standard error.
  explicit DdemlServer(Service& sim, std::string program = "winfaxsim")
      : sim_(sim), program_(std::move(program)) {}
  ~DdemlServer() { Stop(); }
  DdemlServer(const DdemlServer&) = delete;
  DdemlServer& operator=(const DdemlServer&) = delete;

  // Registers the service on the calling thread, which must then pump messages.
  bool Start();
  // Unregisters the service and ends the instance (its clients' conversations go with it).
  void Stop();

 private:
  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                    HDDEDATA data, ULONG_PTR, ULONG_PTR);
  HDDEDATA Handle(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data);
  std::string Query(HSZ hsz) const;
  void Delay() const;
  static std::string Bytes(HDDEDATA data);

  Service& sim_;
  std::string program_;
  DWORD instance_ = 0;
  HSZ service_ = nullptr;
  std::map<HCONV, ConvId> conversations_;
  ConvId next_conv_ = 1;
  // Accepted by XTYP_CONNECT, not yet confirmed, oldest first, with their topics: the connects
  // of several clients may all come before their confirmations.
  std::deque<std::pair<std::string, ConvId>> pending_;
};

}  // namespace winfax
