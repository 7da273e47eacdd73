// The store-and-forward server's forwarder against a private HylaFAX server: a stored job is
// delivered once however often it is tried, what an attempt left on the server is taken as
// delivered, and each failure is a retry or final as the server's answer says.
#include <delivery/HylafaxForwarder.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ghostscript.h"
#include "HylafaxServer.h"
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

TEST_F(ForwarderServer, TheServerDownIsARetryAndARefusalIsFinal) {
  const std::string name = Store(JobOf(Texts("555-71-01", "555-71-02")));
  const auto down = Forwarder({"127.0.0.1", 1}).Deliver(name);
  EXPECT_EQ(down.Outcome, Result::Retry);
  EXPECT_NE(down.Reason.find("127.0.0.1:1"), std::string::npos) << down.Reason;

  // A time to send years ahead: the server refuses the second recipient's job for good.
  const std::string late = Store(JobOf(Texts("555-72-01", "555-72-02", "12/31/2099")));
  const auto refused = Forwarder(server_.Address).Deliver(late);
  EXPECT_EQ(refused.Outcome, Result::Failed) << refused.Reason;
  EXPECT_NE(refused.Reason.find("the job for 555-72-02 failed"), std::string::npos)
      << refused.Reason;
  EXPECT_TRUE(JobsFor("555-72-01").empty());
  EXPECT_TRUE(JobsFor("555-72-02").empty());

  fs::remove(letter_);
  const std::string missing = Store(JobOf(Texts("555-73-01", "555-73-02")));
  const auto unsendable = Forwarder(server_.Address).Deliver(missing);
  EXPECT_EQ(unsendable.Outcome, Result::Failed);
  EXPECT_TRUE(unsendable.Reason.starts_with("the job cannot be sent: ")) << unsendable.Reason;
}

}  // namespace
