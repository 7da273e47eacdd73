// The requests to have the fax server answer a call now (ReceiveFaxNow), asked on a thread of
// their own so that the thread serving DDE never waits on the network. Each request is decided
// exactly once: by the server's answer, or refused when that has not come by the deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace faxbridge_cli {

class CallAnswerer {
 public:
  using Clock = std::chrono::steady_clock;
  // Asks the server, giving up past the deadline; throws std::exception with the reason when
  // the request is refused or cannot be made.
  using Ask = std::function<void(Clock::time_point deadline)>;
  // The decision on request `id`: accepted, or refused for `reason`. Called on a thread of the
  // answerer's.
  using Decided = std::function<void(std::uint32_t id, bool accepted, const std::string& reason)>;
  // What became of a request after it had been refused for being late: the server took it.
  using Late = std::function<void(std::uint32_t id)>;

  CallAnswerer(Ask ask, std::chrono::milliseconds deadline, Decided decided, Late late);
  // Waits for the request being asked; those not asked yet are refused.
  ~CallAnswerer();
  CallAnswerer(const CallAnswerer&) = delete;
  CallAnswerer& operator=(const CallAnswerer&) = delete;

  // Queues request `id` and returns at once.
  void Request(std::uint32_t id);

 private:
  struct Open {
    std::uint32_t id;
    Clock::time_point deadline;
  };
  void Work();
  void Watch();
  // Takes the request out of those open; false when it was decided already.
  bool Close(std::uint64_t seq);
  std::string Within() const;

  Ask ask_;
  std::chrono::milliseconds deadline_;
  Decided decided_;
  Late late_;
  std::mutex mutex_;
  std::condition_variable work_, watch_;
  std::map<std::uint64_t, Open> open_;  // not decided yet, by the order they came in
  std::deque<std::uint64_t> waiting_;   // not asked yet
  std::uint64_t next_ = 0;
  bool stopping_ = false;
  std::thread worker_, watcher_;
};

}  // namespace faxbridge_cli
