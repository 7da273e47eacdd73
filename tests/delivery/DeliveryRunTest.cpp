// One run of the delivery against a scripted server: what it uploads and submits, and how it
// takes its jobs back when the server refuses or breaks off (or keeps them, when asked, on a
// break).
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <delivery/Delivery.h>
#include <gtest/gtest.h>

namespace {

using delivery::DeliveryError;
using hylafax::HylafaxError;

// What every connection of the scripted server was asked, and where it fails.
struct Script {
  std::vector<std::string> calls;  // "connect", "upload NAME", "submit DIAL cover? docs", ...
  int failSubmit = 0;              // the Nth submit (from 1) fails, and those after it; 0: none
  int failures = 1000;             // how many submits fail from the Nth on
  std::string reply = "460 no";
  std::vector<std::string> queued;  // the jobs the server lists
  std::string dropped;              // a job id the server accepts and then drops
  HylafaxError::Kind failKind = HylafaxError::Kind::Refused;
  bool failMayBeQueued = false;  // a failed submit's job may be queued (its answer was lost)
  std::string repeatedId;        // every submit is given this id
  bool failRemove = false;       // every Remove fails (the connection is gone)
  std::set<std::string> kept;    // jobs whose Remove the server refuses (its scheduler is down)
  int connectionsRefused = 0;    // the first N connects after the first fail
  int submits = 0, uploads = 0, connects = 0;
};

class ScriptedServer final : public delivery::JobServer {
 public:
  explicit ScriptedServer(Script& script) : script_(script) {}
  std::string Upload(const hylafax::Document& document) override {
    const std::string handle = "/tmp/doc" + std::to_string(++script_.uploads);
    script_.calls.push_back("upload " + document.Name + " as " + handle);
    return handle;
  }
  std::string Submit(const hylafax::JobSubmission& job) override {
    std::string call = "submit " + job.Parameters.at(0).Value;
    if (job.Cover) call += " cover " + *job.Cover;
    for (const auto& d : job.Documents) call += " document " + d;
    script_.calls.push_back(call);
    ++script_.submits;
    const std::string id =
        script_.repeatedId.empty() ? std::to_string(100 + script_.submits) : script_.repeatedId;
    if (script_.failSubmit > 0 && script_.submits >= script_.failSubmit && script_.failures-- > 0)
      throw hylafax::JobError(
          HylafaxError(script_.failKind, "server: refused JSUBM: " + script_.reply, script_.reply),
          id, script_.failMayBeQueued);
    if (id != script_.dropped) script_.queued.push_back(id);
    return id;
  }
  bool Remove(const std::string& jobId) override {
    script_.calls.push_back("remove " + jobId);
    if (script_.failRemove)
      throw HylafaxError(HylafaxError::Kind::Broken, "server: the connection broke off");
    if (script_.kept.contains(jobId))
      throw HylafaxError(HylafaxError::Kind::Refused, "server: cannot remove job " + jobId);
    return std::find(script_.queued.begin(), script_.queued.end(), jobId) != script_.queued.end();
  }
  std::vector<std::string> JobIds() override {
    script_.calls.push_back("list");
    return script_.queued;
  }
  void Quit() override { script_.calls.push_back("quit"); }

 private:
  Script& script_;
};

// The factory and its servers hold the Script by reference, so it must outlive the run.
delivery::JobServerFactory Factory(Script& script) {
  return [&script]() -> std::unique_ptr<delivery::JobServer> {
    ++script.connects;
    // The first connection is exempt and uses up none of the refusals. With connectionsRefused at
    // 1, the second connect fails and a third would work.
    if (script.connects > 1 && script.connectionsRefused-- > 0) {
      script.calls.push_back("connect refused");
      throw HylafaxError(HylafaxError::Kind::Unreachable, "server: cannot connect");
    }
    script.calls.push_back("connect");
    return std::make_unique<ScriptedServer>(script);
  };
}

// With covers a run makes four uploads, without them one. The letter goes first in both cases, so
// the tests can count on it being /tmp/doc1.
delivery::Translation ThreeRecipients(bool cover) {
  delivery::Translation t;
  t.Attachment = hylafax::Document{"letter.ps", hylafax::DocumentFormat::PostScript, "%!PS\n"};
  for (const char* number : {"555-01", "555-02", "555-03"}) {
    delivery::RecipientJob job;
    job.FaxNumber = number;
    job.Parameters = {{"DIALSTRING", number}};
    if (cover) job.Cover = hylafax::CoverPage{};
    job.WithAttachment = true;
    t.Jobs.push_back(job);
  }
  return t;
}

TEST(DeliveryRuns, UploadTheAttachmentOnceAndACoverPerRecipientBeforeItsJob) {
  Script script;
  const auto jobs = delivery::Deliver(ThreeRecipients(true), Factory(script), "fax:4559");
  // The queue is read once the session has ended, on a connection of its own.
  const std::vector<std::string> calls = {"connect",
                                          "upload letter.ps as /tmp/doc1",
                                          "upload cover page as /tmp/doc2",
                                          "submit 555-01 cover /tmp/doc2 document /tmp/doc1",
                                          "upload cover page as /tmp/doc3",
                                          "submit 555-02 cover /tmp/doc3 document /tmp/doc1",
                                          "upload cover page as /tmp/doc4",
                                          "submit 555-03 cover /tmp/doc4 document /tmp/doc1",
                                          "quit",
                                          "connect",
                                          "list",
                                          "quit"};
  EXPECT_EQ(script.calls, calls);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].FaxNumber, "555-01");
  EXPECT_EQ(jobs[0].JobId, "101");
  EXPECT_EQ(jobs[2].JobId, "103");
}

// The third recipient's submit fails: the session ends, and the run's jobs are removed on a new
// connection, past any the server will not let go.
TEST(DeliveryRuns, TakeBackEveryJobMadeWhenTheServerRefusesOne) {
  const struct {
    const char* name;
    HylafaxError::Kind kind;
    bool mayBeQueued;            // the failed job may be on the server
    std::set<std::string> kept;  // the server will not let these go
    bool failFirstRemoval;       // the first removal's connection breaks
    int connectionsRefused;
    std::vector<std::string> after;  // the calls after the failing submit
    std::vector<std::string> leftover;
    const char* messageEnd;
  } cases[] = {
      {"refused",
       HylafaxError::Kind::Refused,
       false,
       {},
       false,
       0,
       {"quit", "connect", "remove 101", "remove 102", "quit"},
       {},
       "; the 2 job(s) already made in this run were removed"},
      {"its answer lost: the job that may be queued goes too",
       HylafaxError::Kind::Broken,
       true,
       {},
       false,
       0,
       {"quit", "connect", "remove 101", "remove 102", "remove 103", "quit"},
       {},
       "; the 2 job(s) already made in this run were removed"},
      {"a job the server keeps: the others go all the same",
       HylafaxError::Kind::Refused,
       false,
       {"101"},
       false,
       0,
       {"quit", "connect", "remove 101", "remove 102", "quit", "connect", "list", "quit"},
       {"101"},
       "; job(s) 101 of this run could not be removed (server: cannot remove job 101)"},
      {"refused, and its refusal already failed it: not left, as the send queue shows",
       HylafaxError::Kind::Refused,
       true,
       {"103"},
       false,
       0,
       {"quit", "connect", "remove 101", "remove 102", "remove 103", "quit", "connect", "list",
        "quit"},
       {},
       "; the 2 job(s) already made in this run were removed"},
      {"the removal's connection breaks: removed on a new one",
       HylafaxError::Kind::Broken,
       false,
       {},
       true,
       0,
       {"quit", "connect", "remove 101", "connect", "remove 101", "remove 102", "quit"},
       {},
       "; the 2 job(s) already made in this run were removed"},
      {"no connection to remove them",
       HylafaxError::Kind::Broken,
       true,
       {},
       false,
       1,
       {"quit", "connect refused"},
       {"101", "102", "103"},
       "; job(s) 101, 102, 103 of this run could not be removed (server: cannot connect)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.failSubmit = 3;
    script.failKind = c.kind;
    script.failMayBeQueued = c.mayBeQueued;
    script.kept = c.kept;
    script.connectionsRefused = c.connectionsRefused;
    auto inner = Factory(script);
    int connections = 0;
    delivery::JobServerFactory factory = [&]() -> std::unique_ptr<delivery::JobServer> {
      auto server = inner();
      script.failRemove = c.failFirstRemoval && ++connections == 2;
      return server;
    };
    try {
      delivery::Deliver(ThreeRecipients(false), factory, "fax:4559");
      ADD_FAILURE() << "delivered";
    } catch (const DeliveryError& e) {
      EXPECT_EQ(e.ErrorKind(), DeliveryError::Kind::Server);
      EXPECT_EQ(std::string(e.what()),
                std::string("HylaFAX server fax:4559: the job for 555-03 failed: server: refused "
                            "JSUBM: 460 no") +
                    c.messageEnd);
      EXPECT_EQ(e.Leftover(), c.leftover);
    }
    const auto failed =
        std::find(script.calls.begin(), script.calls.end(), "submit 555-03 document /tmp/doc1");
    ASSERT_NE(failed, script.calls.end());
    EXPECT_EQ(std::vector<std::string>(failed + 1, script.calls.end()), c.after);
  }
}

// A run whose jobs a later one finds by their tags: a break leaves the jobs made queued, a
// refusal still takes them back.
TEST(DeliveryRuns, KeepTheJobsMadeWhenAskedAndTheServerBreaksOff) {
  const struct {
    const char* name;
    HylafaxError::Kind kind;
    std::vector<std::string> after;  // the calls after the failing submit
    std::vector<std::string> leftover;
    bool transient;
    const char* messageEnd;
  } cases[] = {
      {"connection broken",
       HylafaxError::Kind::Broken,
       {"quit"},
       {"101", "102", "103"},
       true,
       "; job(s) 101, 102 of this run stay queued"},
      {"refused",
       HylafaxError::Kind::Refused,
       {"quit", "connect", "remove 101", "remove 102", "remove 103", "quit"},
       {},
       false,
       "; the 2 job(s) already made in this run were removed"},
  };
  for (const auto& c : cases) {
    Script script;
    script.failSubmit = 3;
    script.failKind = c.kind;
    script.failMayBeQueued = true;
    try {
      delivery::Deliver(ThreeRecipients(false), Factory(script), "fax:4559",
                        delivery::OnBreak::KeepMade);
      ADD_FAILURE() << c.name << ": delivered";
    } catch (const DeliveryError& e) {
      EXPECT_TRUE(std::string(e.what()).ends_with(c.messageEnd)) << c.name << ": " << e.what();
      EXPECT_EQ(e.Leftover(), c.leftover) << c.name;
      EXPECT_EQ(e.Transient(), c.transient) << c.name;
    }
    const auto failed =
        std::find(script.calls.begin(), script.calls.end(), "submit 555-03 document /tmp/doc1");
    ASSERT_NE(failed, script.calls.end()) << c.name;
    EXPECT_EQ(std::vector<std::string>(failed + 1, script.calls.end()), c.after) << c.name;
  }
}

TEST(DeliveryRuns, TryAJobAgainWhoseDialStringTheServerLost) {
  Script script;
  script.failSubmit = 2;
  script.failures = 2;
  script.reply = "504 Cannot submit job 7; null or missing DIALSTRING parameter.";
  const auto jobs = delivery::Deliver(ThreeRecipients(false), Factory(script), "fax:4559");
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[1].JobId, "104");
  EXPECT_EQ(
      std::count(script.calls.begin(), script.calls.end(), "submit 555-02 document /tmp/doc1"), 3);
  // The refused jobs were never submitted: nothing removes them.
  EXPECT_EQ(std::count_if(script.calls.begin(), script.calls.end(),
                          [](const std::string& call) { return call.starts_with("remove"); }),
            0);
}

// Made again at once after a refusal, then after a pause: ten times in all, whatever the waits.
TEST(DeliveryRuns, TryAJobWhoseDialStringTheServerKeepsLosingTenTimesInAll) {
  for (const int refusals : {9, 10}) {
    SCOPED_TRACE(refusals);
    Script script;
    script.failSubmit = 2;
    script.failures = refusals;
    script.reply = "504 Cannot submit job 7; null or missing DIALSTRING parameter.";
    std::string error;
    try {
      const auto jobs = delivery::Deliver(ThreeRecipients(false), Factory(script), "fax:4559");
      ASSERT_EQ(jobs.size(), 3u);
      EXPECT_EQ(jobs[1].JobId, "111");
    } catch (const DeliveryError& e) {
      error = e.what();
    }
    EXPECT_EQ(
        std::count(script.calls.begin(), script.calls.end(), "submit 555-02 document /tmp/doc1"),
        10);
    if (refusals == 10)
      EXPECT_TRUE(error.starts_with("HylaFAX server fax:4559: the job for 555-02 failed: "))
          << error;
    else
      EXPECT_EQ(error, "");
  }
}

TEST(DeliveryRuns, SubmitAgainInANewSessionAJobTheServerDroppedAtTheEndOfOne) {
  Script script;
  script.failSubmit = 2;
  script.failures = 1;
  script.reply = "504 Cannot submit job 102; null or missing DIALSTRING parameter.";
  script.dropped = "103";  // the second recipient's job, tried again
  const auto jobs = delivery::Deliver(ThreeRecipients(false), Factory(script), "fax:4559");
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].JobId, "101");
  EXPECT_EQ(jobs[1].JobId, "105");
  EXPECT_EQ(jobs[2].JobId, "104");
  // Listed once the session has ended; made again, its document uploaded again, in a new one;
  // listed once more.
  const std::vector<std::string> end = {"submit 555-03 document /tmp/doc1",
                                        "quit",
                                        "connect",
                                        "list",
                                        "quit",
                                        "connect",
                                        "upload letter.ps as /tmp/doc2",
                                        "submit 555-02 document /tmp/doc2",
                                        "quit",
                                        "connect",
                                        "list",
                                        "quit"};
  ASSERT_GE(script.calls.size(), end.size());
  EXPECT_EQ(std::vector<std::string>(script.calls.end() - static_cast<std::ptrdiff_t>(end.size()),
                                     script.calls.end()),
            end);
}

TEST(DeliveryRuns, FailWhenTheServerGivesOneJobIdTwice) {
  Script script;
  script.repeatedId = "7";
  try {
    delivery::Deliver(ThreeRecipients(false), Factory(script), "fax:4559");
    ADD_FAILURE() << "delivered";
  } catch (const DeliveryError& e) {
    EXPECT_EQ(std::string(e.what()),
              "HylaFAX server fax:4559: the job for 555-02 failed: the server gave job id 7 twice "
              "in one run; the 1 job(s) already made in this run were removed");
  }
  EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "remove 7"), 1);
}

TEST(DeliveryRuns, NameTheServerWhenItCannotBeReached) {
  Script script;
  const delivery::JobServerFactory unreachable = []() -> std::unique_ptr<delivery::JobServer> {
    throw HylafaxError(HylafaxError::Kind::Unreachable, "fax:4559: connection refused");
  };
  const delivery::JobServerFactory refusing = []() -> std::unique_ptr<delivery::JobServer> {
    throw HylafaxError(HylafaxError::Kind::Unreachable,
                       "HylaFAX server fax:4559: cannot connect: connection refused");
  };
  // This error already starts with the server's full name, and the message must not give it twice:
  // "cannot connect" follows directly after "the connection failed".
  try {
    delivery::Deliver(ThreeRecipients(false), refusing, "fax:4559");
    ADD_FAILURE() << "delivered";
  } catch (const DeliveryError& e) {
    EXPECT_EQ(std::string(e.what()),
              "HylaFAX server fax:4559: the connection failed: cannot connect: connection refused");
  }
  // Here the error starts with the bare address, not with the full "HylaFAX server" form, so its
  // text is kept whole.
  try {
    delivery::Deliver(ThreeRecipients(false), unreachable, "fax:4559");
    ADD_FAILURE() << "delivered";
  } catch (const DeliveryError& e) {
    EXPECT_EQ(std::string(e.what()),
              "HylaFAX server fax:4559: the connection failed: fax:4559: connection refused");
    // No connection means no jobs made, hence nothing to report as left over.
    EXPECT_TRUE(e.Leftover().empty());
  }
}

}  // namespace
