/*
 * A worker sleeps until Wake sets a flag under the mutex, then connects anew, lists the faxes and
 * calls `found_` on its own thread with them or the error's text.
 */
#include "ReceivedFaxLister.h"

#include <exception>
#include <utility>

namespace faxbridge_cli {

ReceivedFaxLister::ReceivedFaxLister(hylafax::ServerAddress address, hylafax::Login login,
                                     Found found)
    : address_(std::move(address)), login_(std::move(login)), found_(std::move(found)) {
  // Started last, when the members that Run uses are all built.
  worker_ = std::thread([this] { Run(); });
}

ReceivedFaxLister::~ReceivedFaxLister() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void ReceivedFaxLister::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void ReceivedFaxLister::Run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return woken_ || stopping_; });
      if (stopping_) return;
      // Cleared before the listing, so that a Wake during it brings one more.
      woken_ = false;
    }
    try {
      hylafax::Client client(address_, login_);
      std::vector<hylafax::ReceivedFax> faxes = client.ListReceived();
      client.Quit();
      found_(std::move(faxes), "");
    } catch (const std::exception& e) {
      found_({}, std::string("cannot be listed: ") + e.what());
    }
  }
}

}  // namespace faxbridge_cli
