// The fax server's received faxes for serve's window, listed on a thread of their own so that
// the thread serving DDE never waits on the network: each time it is asked, never before.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <hylafax/Client.h>

namespace faxbridge_cli {

class ReceivedFaxLister {
 public:
  // What a listing found: the faxes, or why there are none (`error`).
  using Found =
      std::function<void(std::vector<hylafax::ReceivedFax> faxes, const std::string& error)>;

  // Lists on each Wake.
  ReceivedFaxLister(hylafax::ServerAddress address, hylafax::Login login, Found found);
  ~ReceivedFaxLister();  // lets a listing in hand finish
  ReceivedFaxLister(const ReceivedFaxLister&) = delete;
  ReceivedFaxLister& operator=(const ReceivedFaxLister&) = delete;

  void Wake();

 private:
  void Run();

  hylafax::ServerAddress address_;
  hylafax::Login login_;
  Found found_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace faxbridge_cli
