// What became of a job (Client::Outcome, FetchDocument) and the wait for a run's jobs
// (delivery::WaitForJobs), against the private server: it has no modem, so its jobs wait until
// they are killed, and a killed job is a failed one with the server's reason.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <delivery/JobWait.h>
#include <hylafax/Client.h>

#include "HylafaxServer.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HylafaxServer;
using TStage = delivery::JobProgress::TStage;

const char* const kPage =
    "%!PS\n/Helvetica findfont 30 scalefont setfont\n"
    "72 600 moveto (Outcome) show showpage\n";

class JobOutcomeOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = testing_support::FindHylafaxServer(false);
    if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *found;
  }
  void TearDown() override {
    if (jobs_.empty()) return;
    hylafax::Client client(server_.Address, login_);
    for (const auto& id : jobs_) client.Remove(id);
    client.Quit();
  }

  std::string Submit(const std::string& number) {
    hylafax::Client client(server_.Address, login_);
    hylafax::JobSubmission job;
    job.Parameters = {{"LASTTIME", "000259"}, {"DIALSTRING", number}, {"FROMUSER", "Outcome Desk"}};
    job.Documents = {client.Upload({"page", hylafax::DocumentFormat::PostScript, kPage})};
    const std::string id = client.Submit(job);
    client.Quit();
    jobs_.push_back(id);
    return id;
  }

  // Kills the job and waits until the scheduler has moved it to the done queue.
  void Kill(const std::string& id) {
    hylafax::Client client(server_.Address, login_);
    client.Cancel(id);
    client.Quit();
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (server_.JobFileNow(id)["queue"] != "doneq" && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
  }

  HylafaxServer server_;
  hylafax::Login login_{"tester", std::nullopt};
  std::vector<std::string> jobs_;
};

TEST_F(JobOutcomeOnServer, AKilledJobHasFailedWithTheServersReasonAndKeepsItsDocumentsNamed) {
  const std::string id = Submit("555-31-41");
  hylafax::Client client(server_.Address, login_);
  hylafax::JobOutcome waiting = client.Outcome(id);
  EXPECT_FALSE(waiting.Finished);
  EXPECT_FALSE(waiting.Sent);
  EXPECT_EQ(waiting.Number, "555-31-41");
  EXPECT_EQ(waiting.Sender, "Outcome Desk");
  EXPECT_EQ(waiting.Owner, "tester");
  ASSERT_EQ(waiting.Documents.size(), 1u);
  EXPECT_EQ(waiting.Documents[0].Format, "PS");
  EXPECT_EQ(client.FetchDocument(waiting.Documents[0].File), kPage);

  Kill(id);
  const hylafax::JobOutcome failed = client.Outcome(id);
  const auto file = server_.JobFile(id);
  EXPECT_TRUE(failed.Finished);
  EXPECT_FALSE(failed.Sent);
  EXPECT_FALSE(failed.Status.empty());
  EXPECT_EQ(failed.Status, file.at("status"));
  EXPECT_EQ(std::to_string(failed.PagesSent), file.at("npages"));
  EXPECT_EQ(std::to_string(failed.PagesTotal), file.at("totpages"));
  EXPECT_EQ(std::to_string(failed.LastChange), file.at("tts"));
  // No call was made: no receiver, no call's times.
  EXPECT_EQ(failed.Receiver, "");
  EXPECT_EQ(failed.CallStart, 0);
  EXPECT_FALSE(failed.Connected);

  // Names that are not a job's or a document's are refused before they are sent.
  for (const std::string bad : {"", "12 34", "1\r\nJKILL", "1234567890"})
    EXPECT_THROW(client.Outcome(bad), hylafax::HylafaxError) << bad;
  for (const std::string bad : {"", "docq/", "docq/../etc/hosts", "etc/hosts", "recvq/fax1.tif",
                                "docq/a b", "docq/..", "docq/x\\y"})
    EXPECT_THROW(client.FetchDocument(bad), hylafax::HylafaxError) << bad;
  // A job the server does not hold is refused with its words; the connection stays usable.
  EXPECT_THROW(client.Outcome("987654321"), hylafax::HylafaxError);
  EXPECT_EQ(client.Outcome(id).Status, failed.Status);
  client.Quit();
}

TEST_F(JobOutcomeOnServer, TheWaitTellsEachChangeAndEndsWhenEveryJobHasEnded) {
  const std::vector<std::string> ids = {Submit("555-27-18"), Submit("555-16-18")};
  std::vector<delivery::JobProgress> told;
  delivery::WaitOptions options;
  options.PollInterval = 50ms;
  options.Timeout = 120s;
  // Each job is killed once it has been seen waiting: the wait sees it fail.
  options.Progress = [&](const delivery::JobProgress& progress) {
    told.push_back(progress);
    if (progress.Stage == TStage::Waiting) Kill(progress.JobId);
  };
  const delivery::WaitResult result = delivery::WaitForJobs(server_.Address, login_, ids, options);
  EXPECT_FALSE(result.TimedOut);
  EXPECT_FALSE(result.AllSent());
  ASSERT_EQ(result.Jobs.size(), 2u);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(result.Jobs[i].Id, ids[i]);
    EXPECT_TRUE(result.Jobs[i].Finished);
    EXPECT_FALSE(result.Jobs[i].Status.empty());
    // Told first waiting, last failed, and nothing twice in a row.
    std::vector<TStage> stages;
    for (const auto& progress : told)
      if (progress.JobId == ids[i]) stages.push_back(progress.Stage);
    ASSERT_GE(stages.size(), 2u) << ids[i];
    EXPECT_EQ(stages.front(), TStage::Waiting);
    EXPECT_EQ(stages.back(), TStage::Failed);
    for (std::size_t s = 1; s < stages.size(); ++s) EXPECT_NE(stages[s], stages[s - 1]);
  }
}

TEST_F(JobOutcomeOnServer, TheWaitEndsAtItsBoundWithTheJobsAsTheyStand) {
  const std::string id = Submit("555-14-14");
  delivery::WaitOptions options;
  options.PollInterval = 100ms;
  options.Timeout = 700ms;
  const auto start = std::chrono::steady_clock::now();
  const delivery::WaitResult result =
      delivery::WaitForJobs(server_.Address, login_, {id, "987654321"}, options);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(result.TimedOut);
  EXPECT_FALSE(result.AllSent());
  ASSERT_EQ(result.Jobs.size(), 2u);
  EXPECT_FALSE(result.Jobs[0].Finished);
  EXPECT_EQ(result.Jobs[0].Number, "555-14-14");
  // A job the server does not hold has ended, unsent, and says so.
  EXPECT_TRUE(result.Jobs[1].Finished);
  EXPECT_FALSE(result.Jobs[1].Sent);
  EXPECT_NE(result.Jobs[1].Status.find("987654321"), std::string::npos);
  EXPECT_GE(took, 700ms);
  EXPECT_THROW(delivery::WaitForJobs(server_.Address, login_, {}, options), std::invalid_argument);
}

}  // namespace
