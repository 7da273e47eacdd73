#include "CallAnswerer.h"

#include <exception>
#include <utility>

namespace faxbridge_cli {

CallAnswerer::CallAnswerer(Ask ask, std::chrono::milliseconds deadline, Decided decided, Late late)
    : ask_(std::move(ask)),
      deadline_(deadline),
      decided_(std::move(decided)),
      late_(std::move(late)),
      worker_([this] { Work(); }),
      watcher_([this] { Watch(); }) {}

CallAnswerer::~CallAnswerer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  watch_.notify_all();
  worker_.join();
  watcher_.join();
  for (const auto& [seq, request] : open_) decided_(request.id, false, "faxbridge serve stopped");
}

void CallAnswerer::Request(std::uint32_t id) {
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t seq = next_++;
    open_.emplace(seq, Open{id, Clock::now() + deadline_});
    waiting_.push_back(seq);
  }
  work_.notify_one();
  watch_.notify_one();
}

std::string CallAnswerer::Within() const {
  const auto ms = deadline_.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

bool CallAnswerer::Close(std::uint64_t seq) {
  std::lock_guard lock(mutex_);
  return open_.erase(seq) == 1;
}

void CallAnswerer::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    const std::uint64_t seq = waiting_.front();
    waiting_.pop_front();
    const auto it = open_.find(seq);
    if (it == open_.end()) continue;  // refused already: too late to ask
    const Open request = it->second;
    lock.unlock();
    bool accepted = true;
    std::string reason;
    try {
      ask_(request.deadline);
    } catch (const std::exception& e) {
      accepted = false;
      reason = e.what();
    }
    if (Close(seq))
      decided_(request.id, accepted, reason);
    else if (accepted)
      late_(request.id);
    lock.lock();
  }
}

void CallAnswerer::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (open_.empty()) {
      watch_.wait(lock);
      continue;
    }
    // The oldest request is the first due: every request has the same time to be decided in.
    const auto [seq, request] = *open_.begin();
    if (Clock::now() < request.deadline) {
      watch_.wait_until(lock, request.deadline);
      continue;
    }
    open_.erase(seq);
    lock.unlock();
    decided_(request.id, false, "the HylaFAX server did not answer within " + Within());
    lock.lock();
  }
}

}  // namespace faxbridge_cli
