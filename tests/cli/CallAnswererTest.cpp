// The ReceiveFaxNow requests serve asks the fax server off its DDE thread: each decided exactly
// once, by the server's answer or refused at the deadline when the server is slow, and what a
// late server did after all reported.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CallAnswerer.h"

namespace {

using faxbridge_cli::CallAnswerer;
using namespace std::chrono_literals;

// What the answerer told: decisions and late answers, in order, as text.
class Record {
 public:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // The events once there are `n` of them (or after 10 s, as many as came).
  std::vector<std::string> Await(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return events_.size() >= n; });
    return events_;
  }
  std::vector<std::string> Now() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// A server that answers when told to.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

struct Answerer {
  Record record;
  std::unique_ptr<CallAnswerer> answerer;
  explicit Answerer(CallAnswerer::Ask ask, std::chrono::milliseconds deadline = 5000ms) {
    answerer = std::make_unique<CallAnswerer>(
        std::move(ask), deadline,
        [this](std::uint32_t id, bool accepted, const std::string& reason) {
          record.Add(std::to_string(id) + (accepted ? " accepted" : " refused: " + reason));
        },
        [this](std::uint32_t id) { record.Add(std::to_string(id) + " accepted late"); });
  }
};

TEST(CallAnswerer, TheServersAnswerDecides) {
  const struct {
    const char* refusal;  // what the server says; nullptr: it answers
    const char* decision;
  } cases[] = {{nullptr, "7 accepted"}, {"503 Unknown modem", "7 refused: 503 Unknown modem"}};
  for (const auto& c : cases) {
    Answerer a([&](CallAnswerer::Clock::time_point) {
      if (c.refusal != nullptr) throw std::runtime_error(c.refusal);
    });
    a.answerer->Request(7);
    EXPECT_EQ(a.record.Await(1), std::vector<std::string>{c.decision});
    a.answerer.reset();
    EXPECT_EQ(a.record.Now().size(), 1u) << "decided once";
  }
}

// A server that does not answer in time: refused at the deadline while it is still being asked,
// the request behind it too without being asked; the server's late answer reported, not decided
// again.
TEST(CallAnswerer, ASlowServerIsRefusedAtTheDeadlineAndItsLateAnswerReported) {
  Gate server;
  std::mutex mutex;
  std::vector<CallAnswerer::Clock::duration> timeLeft;
  Answerer a(
      [&](CallAnswerer::Clock::time_point deadline) {
        {
          std::lock_guard lock(mutex);
          timeLeft.push_back(deadline - CallAnswerer::Clock::now());
        }
        server.Pass();
      },
      300ms);
  a.answerer->Request(1);
  a.answerer->Request(2);
  EXPECT_EQ(a.record.Await(2), (std::vector<std::string>{
                                   "1 refused: the HylaFAX server did not answer within 300 ms",
                                   "2 refused: the HylaFAX server did not answer within 300 ms"}));
  server.Open();
  EXPECT_EQ(a.record.Await(3).back(), "1 accepted late");
  a.answerer.reset();
  EXPECT_EQ(a.record.Now().size(), 3u);
  std::lock_guard lock(mutex);
  ASSERT_EQ(timeLeft.size(), 1u) << "the request refused before it was asked is not asked";
  EXPECT_GT(timeLeft[0], 0ms);
  EXPECT_LE(timeLeft[0], 300ms);
}

// Requests not asked yet when serve stops are refused; the one being asked is answered first.
TEST(CallAnswerer, StoppingRefusesTheRequestsNotAskedYet) {
  Gate asking, server;
  auto a = std::make_unique<Answerer>([&](CallAnswerer::Clock::time_point) {
    asking.Open();
    server.Pass();
  });
  a->answerer->Request(1);
  a->answerer->Request(2);
  asking.Pass();
  std::thread stop([&] { a->answerer.reset(); });
  // The stop begun, and waiting for the request being asked.
  std::this_thread::sleep_for(200ms);
  server.Open();
  stop.join();
  auto events = a->record.Now();
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"1 accepted", "2 refused: faxbridge serve stopped"}));
}

}  // namespace
