// The store-and-forward server's forwarder against a private HylaFAX server: a stored job is
// delivered once however often it is tried, what an attempt left on the server is taken as
// delivered (also when the connection was cut after JSUBM, through a proxy), and each failure
// is a retry or final as the server's answer says.
#include <delivery/DeliveryLoop.h>
#include <delivery/HylafaxForwarder.h>
#include <ctime>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "OldJobKeys.h"
#include "TcpProxy.h"
#include "TestSupport.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using Result = delivery::AttemptOutcome::Result;

winfax::FaxJob JobOf(const std::vector<std::string>& texts) {
  winfax::FaxJob job;
  for (const std::string& text : texts) {
    auto command = winfax::ParseCommand(text);
    EXPECT_TRUE(command) << text;
    if (command) job.Apply(text, std::move(*command));
  }
  return job;
}

class ForwarderServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto server = FindHylafaxServer(false);
    if (!server) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *server;
    dir_ = TestFolder(std::string("forwarder-") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    letter_ = dir_ / "letter.txt";
    WriteFileBytes(letter_, "Dear Sir,\r\nthe figures.\r\n");
    queue_.emplace(dir_ / "outbox");
  }

  // Stores the job in a fresh outbox, tags it, and returns its name.
  std::string Store(const winfax::FaxJob& job) {
    const std::string name = winfax::Outbox(dir_ / "outbox").Write(job);
    queue_->PendingJobs();
    return name;
  }
  std::vector<std::string> Texts(const std::string& first, const std::string& second,
                                 const std::string& date = "") const {
    return {
        "recipient(\"" + first + "\",,,\"Sales Desk\",\"Example\",\"Figures\",,\"D-7\",\"Fax\")",
        "recipient(\"" + second + "\",\"10:00\",\"" + date + "\",,,,,,\"Fax\")",
        "attach(\"" + letter_.string() + "\")", "resolution(\"LOW\")", "showsendscreen(\"0\")"};
  }
  // The job ids of the server's queues whose dial string is number.
  std::vector<std::string> JobsFor(const std::string& number) const {
    std::vector<std::string> ids;
    for (const char* queue : {"sendq", "doneq"})
      for (const auto& file : FileNamesIn(server_.Spool / queue))
        if (file.starts_with("q") && server_.JobFile(file.substr(1))["number"] == number)
          ids.push_back(file.substr(1));
    return ids;
  }
  // The lines of HylaFAX's own faxstat, over its send and done queues, that show the number.
  std::size_t FaxstatLinesFor(const std::string& number) const {
    const auto listing = server_.Faxstat("-sd", dir_);
    EXPECT_TRUE(listing);
    std::size_t lines = 0;
    for (std::size_t at = 0; listing && at < listing->size();) {
      const std::size_t end = std::min(listing->find('\n', at), listing->size());
      if (listing->substr(at, end - at).find(" " + number + " ") != std::string::npos) ++lines;
      at = end + 1;
    }
    return lines;
  }
  delivery::HylafaxForwarder Forwarder(const hylafax::ServerAddress& address) {
    return delivery::HylafaxForwarder(*queue_, address, {"tester", std::nullopt});
  }

  HylafaxServer server_;
  fs::path dir_;
  fs::path letter_;
  std::optional<delivery::OutboxQueue> queue_;
};

TEST_F(ForwarderServer, DeliversAStoredJobOnceHoweverOftenItIsTried) {
  const std::string name = Store(JobOf(Texts("555-70-01", "555-70-02")));
  const std::string tag = queue_->Read(name).Delivery.Tag;
  auto forwarder = Forwarder(server_.Address);

  const auto first = forwarder.Deliver(name);
  ASSERT_EQ(first.Outcome, Result::Delivered) << first.Reason;
  ASSERT_EQ(first.JobIds.size(), 2u);
  EXPECT_EQ(server_.JobFile(first.JobIds[0])["number"], "555-70-01");
  EXPECT_EQ(server_.JobFile(first.JobIds[0])["location"], tag + "/1");
  EXPECT_EQ(server_.JobFile(first.JobIds[0])["receiver"], "Sales Desk");
  EXPECT_EQ(server_.JobFile(first.JobIds[1])["location"], tag + "/2");

  // The record of the first attempt lost (the answer to JSUBM never came): tried again, the
  // server's queues show the jobs and nothing is sent twice.
  const auto again = forwarder.Deliver(name);
  ASSERT_EQ(again.Outcome, Result::Delivered) << again.Reason;
  EXPECT_EQ(again.JobIds, first.JobIds);
  EXPECT_EQ(JobsFor("555-70-01").size(), 1u);
  EXPECT_EQ(JobsFor("555-70-02").size(), 1u);

  // One recipient's job gone from the server: only that one is made anew.
  {
    hylafax::Client client(server_.Address, {"tester", std::nullopt});
    client.Remove(first.JobIds[1]);
  }
  const auto third = forwarder.Deliver(name);
  ASSERT_EQ(third.Outcome, Result::Delivered) << third.Reason;
  EXPECT_EQ(third.JobIds[0], first.JobIds[0]);
  EXPECT_NE(third.JobIds[1], first.JobIds[1]);
  EXPECT_EQ(JobsFor("555-70-01").size(), 1u);
  EXPECT_EQ(JobsFor("555-70-02").size(), 1u);
}

// The job id in the server's answer to JSUBM ("200 Job 12 submitted.").
std::string SubmittedJobId(const std::string& answer) {
  const auto at = answer.find("Job ");
  if (!answer.starts_with("200 ") || at == std::string::npos) return "";
  auto end = at + 4;
  while (end < answer.size() && answer[end] >= '0' && answer[end] <= '9') ++end;
  return answer.substr(at + 4, end - at - 4);
}

// The job id a failed attempt may have left to the server ("... (job 12 may be queued)").
std::string JobLeftToTheServer(const std::string& reason) {
  const auto at = reason.rfind("(job ");
  if (at == std::string::npos || reason.find(" may be queued)", at) == std::string::npos) return "";
  auto end = at + 5;
  while (end < reason.size() && reason[end] >= '0' && reason[end] <= '9') ++end;
  return reason.substr(at + 5, end - at - 5);
}

// A pending job stored before the keys were snake_case, tagged and tried once: the delivery
// loop reads it, delivers it once under its tag, and writes it back in the new form with its
// first attempt kept.
TEST_F(ForwarderServer, AJobStoredWithTheOldKeysIsDeliveredAndKeepsItsAttempts) {
  const std::string name = Store(JobOf(Texts("555-77-01", "555-77-02")));
  winfax::StoredJob stored = queue_->Read(name);
  const std::string tag = stored.Delivery.Tag;
  ASSERT_FALSE(tag.empty());
  stored.Delivery.Attempts = {{"2026-12-26T02:00:00Z", "retry", "connection refused", {}}};
  WriteFileBytes(dir_ / "outbox" / name, WithOldKeys(winfax::ToJson(stored)));
  ASSERT_NE(ReadFileBytes(dir_ / "outbox" / name).find("\"jobIds\": []"), std::string::npos);

  delivery::OutboxQueue fresh(dir_ / "outbox");  // as serve started anew reads the outbox
  auto forwarder = delivery::HylafaxForwarder(fresh, server_.Address, {"tester", std::nullopt});
  delivery::DeliveryLoop loop(fresh, forwarder, [](const std::string&) {},
                              {std::chrono::milliseconds(50), std::chrono::milliseconds(200)});
  loop.Start();
  for (int i = 0; i < 600 && fresh.Read(name).Delivery.State == "pending"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  loop.Stop();

  const winfax::StoredJob delivered = fresh.Read(name);
  ASSERT_EQ(delivered.Delivery.State, "delivered") << delivered.Delivery.Reason;
  ASSERT_EQ(delivered.Delivery.JobIds.size(), 2u);
  EXPECT_EQ(delivered.Delivery.Tag, tag);
  ASSERT_EQ(delivered.Delivery.Attempts.size(), 2u);
  EXPECT_EQ(delivered.Delivery.Attempts[0].Reason, "connection refused");
  EXPECT_EQ(JobsFor("555-77-01"), std::vector<std::string>{delivered.Delivery.JobIds[0]});
  EXPECT_EQ(JobsFor("555-77-02"), std::vector<std::string>{delivered.Delivery.JobIds[1]});
  EXPECT_EQ(server_.JobFile(delivered.Delivery.JobIds[0])["location"], tag + "/1");
  EXPECT_EQ(FaxstatLinesFor("555-77-01"), 1u);
  const std::string file = ReadFileBytes(dir_ / "outbox" / name);
  EXPECT_NE(file.find("\"job_ids\": [\""), std::string::npos) << file;
  EXPECT_EQ(file.find("jobIds"), std::string::npos) << file;
}

// The connection cut at JSUBM through a proxy, after the server had it and before its answer
// came back, or before it was passed on: the delivery loop tries again, finds by its tag the job
// the server made (or that it made none) and submits nothing twice; the stored job is delivered
// with the server's id of that job.
TEST_F(ForwarderServer, AConnectionCutAtJsubmSendsNothingTwice) {
  using Cut = TcpProxy::Cut;
  const struct {
    const char* name;
    int cutAt;  // the JSUBM of this recipient is cut
    Cut where;
    std::string first, second;
  } cases[] = {
      {"after the first recipient's JSUBM", 1, Cut::AfterJsubm, "555-74-11", "555-74-12"},
      {"after the second recipient's JSUBM", 2, Cut::AfterJsubm, "555-74-21", "555-74-22"},
      {"before the first recipient's JSUBM", 1, Cut::BeforeJsubm, "555-74-31", "555-74-32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TcpProxy proxy(server_.Address.Port);
    ASSERT_TRUE(proxy.Up());
    proxy.CutAtJsubm(c.cutAt, c.where);
    const std::string name = Store(JobOf(Texts(c.first, c.second)));
    const std::string tag = queue_->Read(name).Delivery.Tag;
    auto forwarder = Forwarder({"127.0.0.1", proxy.Port()});
    std::mutex mutex;
    std::string events;
    delivery::DeliveryLoop loop(*queue_, forwarder,
                                [&](const std::string& line) {
                                  std::lock_guard lock(mutex);
                                  events += line + "\n";
                                },
                                {std::chrono::milliseconds(50), std::chrono::milliseconds(200)});
    loop.Start();
    winfax::StoredJob stored;
    for (int i = 0; i < 600; ++i) {
      stored = queue_->Read(name);
      if (stored.Delivery.State != "pending") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    loop.Stop();

    ASSERT_EQ(proxy.Cuts(), 1) << "the proxy did not cut at JSUBM";
    // Each recipient's job submitted once, the attempt that broke off and the retry together.
    EXPECT_EQ(proxy.Submissions(), 2) << events;
    ASSERT_EQ(stored.Delivery.State, "delivered") << events;
    ASSERT_EQ(stored.Delivery.JobIds.size(), 2u);
    ASSERT_EQ(stored.Delivery.Attempts.size(), 2u) << events;
    EXPECT_EQ(stored.Delivery.Attempts[0].Outcome, "retry");
    const std::string& reason = stored.Delivery.Attempts[0].Reason;
    EXPECT_NE(reason.find("JSUBM"), std::string::npos) << reason;
    EXPECT_EQ(stored.Delivery.Attempts[1].Outcome, "delivered");
    const std::string leftJob = JobLeftToTheServer(reason);
    ASSERT_FALSE(leftJob.empty()) << reason;
    const std::string& cutPlace = stored.Delivery.JobIds[c.cutAt - 1];
    if (c.where == Cut::AfterJsubm) {
      // The job the server made is the one delivered.
      const auto withheld = proxy.WithheldAnswers();
      ASSERT_EQ(withheld.size(), 1u);
      EXPECT_EQ(SubmittedJobId(withheld[0]), leftJob) << withheld[0];
      EXPECT_EQ(cutPlace, leftJob);
    } else {
      // The job never submitted goes with its connection; the retry made the recipient's job.
      EXPECT_TRUE(proxy.WithheldAnswers().empty());
      EXPECT_NE(cutPlace, leftJob);
      for (int i = 0; i < 100 && !server_.JobFileNow(leftJob).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_TRUE(server_.JobFileNow(leftJob).empty()) << "job " << leftJob << " stayed";
    }

    // Exactly one job for each recipient, in the spool's job files and in faxstat's listing.
    EXPECT_EQ(JobsFor(c.first), std::vector<std::string>{stored.Delivery.JobIds[0]});
    EXPECT_EQ(JobsFor(c.second), std::vector<std::string>{stored.Delivery.JobIds[1]});
    EXPECT_EQ(server_.JobFile(stored.Delivery.JobIds[0])["location"], tag + "/1");
    EXPECT_EQ(server_.JobFile(stored.Delivery.JobIds[1])["location"], tag + "/2");
    EXPECT_EQ(FaxstatLinesFor(c.first), 1u);
    EXPECT_EQ(FaxstatLinesFor(c.second), 1u);
  }
}

// The first recipient's job made on the server before the cut, the second's refused for good on
// the retry: the job fails, and the first recipient's job is taken back, so nothing of a failed
// job is sent.
TEST_F(ForwarderServer, AJobRefusedAfterACutLeavesNothingOnTheServer) {
  TcpProxy proxy(server_.Address.Port);
  ASSERT_TRUE(proxy.Up());
  proxy.CutAtJsubm(1);
  // A fax number of a blank alone: the server's scheduler refuses it for good.
  const std::string name = Store(JobOf(Texts("555-75-01", " ")));
  auto forwarder = Forwarder({"127.0.0.1", proxy.Port()});
  const auto cut = forwarder.Deliver(name);
  ASSERT_EQ(cut.Outcome, Result::Retry) << cut.Reason;
  const std::string leftJob = JobLeftToTheServer(cut.Reason);
  ASSERT_FALSE(leftJob.empty()) << cut.Reason;
  ASSERT_EQ(JobsFor("555-75-01"), std::vector<std::string>{leftJob});

  const auto refused = forwarder.Deliver(name);
  EXPECT_EQ(refused.Outcome, Result::Failed) << refused.Reason;
  EXPECT_NE(refused.Reason.find("the job for   failed: refused JSUBM"), std::string::npos)
      << refused.Reason;
  EXPECT_NE(refused.Reason.find("job(s) " + leftJob + " of earlier attempts were removed"),
            std::string::npos)
      << refused.Reason;
  EXPECT_TRUE(JobsFor("555-75-01").empty());
  EXPECT_EQ(FaxstatLinesFor("555-75-01"), 0u);
}

// A stored job whose time to send has passed by the time it is delivered goes now, saying so.
TEST_F(ForwarderServer, AJobDeliveredAfterItsTimeGoesNowSayingSo) {
  const std::time_t earlier = std::time(nullptr) - 2 * 86400;
  std::tm day{};
  localtime_r(&earlier, &day);
  char date[16];
  std::strftime(date, sizeof date, "%m/%d/%y", &day);
  const std::string name = Store(JobOf(Texts("555-76-01", "555-76-02", date)));
  const auto delivered = Forwarder(server_.Address).Deliver(name);
  ASSERT_EQ(delivered.Outcome, Result::Delivered) << delivered.Reason;
  EXPECT_EQ(delivered.Notes,
            std::vector<std::string>{"555-76-02: the time to send " + std::string(date) +
                                     " 10:00 has passed; sent now"});
  EXPECT_EQ(JobsFor("555-76-02").size(), 1u);
}

TEST_F(ForwarderServer, TheServerDownIsARetryAndARefusalIsFinal) {
  const std::string name = Store(JobOf(Texts("555-71-01", "555-71-02")));
  const auto down = Forwarder({"127.0.0.1", 1}).Deliver(name);
  EXPECT_EQ(down.Outcome, Result::Retry);
  EXPECT_NE(down.Reason.find("127.0.0.1:1"), std::string::npos) << down.Reason;
  const auto named = down.Reason.find("HylaFAX server");
  EXPECT_EQ(down.Reason.find("HylaFAX server", named + 1), std::string::npos)
      << "the server named twice: " << down.Reason;

  // A fax number of a blank alone: the server refuses the second recipient's job for good.
  const std::string blank = Store(JobOf(Texts("555-72-01", " ")));
  const auto refused = Forwarder(server_.Address).Deliver(blank);
  EXPECT_EQ(refused.Outcome, Result::Failed) << refused.Reason;
  EXPECT_NE(refused.Reason.find("the job for   failed: refused JSUBM"), std::string::npos)
      << refused.Reason;
  EXPECT_TRUE(JobsFor("555-72-01").empty());

  // A date beyond the server's year: failed before anything is made on the server.
  const std::string late = Store(JobOf(Texts("555-72-03", "555-72-04", "12/31/2099")));
  const auto tooLate = Forwarder(server_.Address).Deliver(late);
  EXPECT_EQ(tooLate.Outcome, Result::Failed) << tooLate.Reason;
  EXPECT_TRUE(
      tooLate.Reason.starts_with("the job cannot be sent: recipient 2 (555-72-04): the "
                                 "time to send 12/31/2099 10:00 is more than a year ahead"))
      << tooLate.Reason;
  EXPECT_TRUE(JobsFor("555-72-03").empty());

  fs::remove(letter_);
  const std::string missing = Store(JobOf(Texts("555-73-01", "555-73-02")));
  const auto unsendable = Forwarder(server_.Address).Deliver(missing);
  EXPECT_EQ(unsendable.Outcome, Result::Failed);
  EXPECT_TRUE(unsendable.Reason.starts_with("the job cannot be sent: ")) << unsendable.Reason;
}

}  // namespace
