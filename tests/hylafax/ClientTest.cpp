// The protocol client against a real, private HylaFAX server; what arrived is read back from
// the server's own job files, documents and faxstat.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <hylafax/Client.h>

#include "HylafaxServer.h"
#include "TestPeers.h"

namespace {

using hylafax::Client;
using hylafax::ClientOptions;
using hylafax::Document;
using hylafax::DocumentFormat;
using hylafax::HylafaxError;
using hylafax::JobSubmission;
using hylafax::Login;
using hylafax::Parameter;
using Kind = HylafaxError::Kind;
using namespace std::chrono_literals;
using testing_support::HylafaxServer;

// A page of PostScript, size bytes long at least (comments pad it).
Document PostScript(const std::string& name, std::size_t size = 0) {
  // The name doubles as the document's name and as the PostScript string drawn on the page, so it
  // must not hold unbalanced parentheses or a backslash. Padding goes on in whole lines of 50
  // bytes, so the result can pass the size asked for by up to 49.
  std::string bytes = "%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n72 700 moveto (" +
                      name + ") show showpage\n";
  while (bytes.size() < size) bytes += "% padding padding padding padding padding padding\n";
  return {name, DocumentFormat::PostScript, bytes};
}

// The parameters every test job carries: the server's default kill time is already past.
std::vector<Parameter> Basic(const std::string& number, const std::string& tag) {
  // The tag goes out as USRKEY; the server's job file gives it back as jobtag, and FindJobsByTag
  // looks a job up by it. Tests append their own parameters to the returned list.
  return {{"LASTTIME", "000259"}, {"DIALSTRING", number}, {"USRKEY", tag}};
}

std::string UniqueTag(const std::string& what) {
  // The suffix is the steady clock's tick count, so two calls with the same word differ as long as
  // the clock has moved between them. It keeps jobs and folders of earlier runs apart from this
  // one's.
  return what + "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The server's own fault (HylaFAX 6.0.7; its sendfax meets it too): now and then it forgets
// the parameters of a job being made, refuses it at JSUBM, and the job made next may vanish.
bool ServerLapse(const HylafaxError& error) {
  // The lapse is recognised by the words of the reply alone. A refusal with other words is a real
  // one, and SubmitPastLapses hands it to the test.
  return error.ServerReply().find("missing DIALSTRING") != std::string::npos;
}

// Submits the job as the product does: a job refused for the server's lapse (which the client
// has removed) is made again a moment later. `lapsed` is set when the server lapsed.
std::string SubmitPastLapses(Client& client, const JobSubmission& job, bool* lapsed = nullptr) {
  // The loop has no bound of its own: it ends by the return or the rethrow. Ten attempts at most
  // means nine pauses, so the pauses add up to about 0.9 seconds before the lapse is reported.
  for (int attempt = 1;; ++attempt) {
    try {
      return client.Submit(job);
    } catch (const HylafaxError& error) {
      // A bare throw passes on the original exception, so a caller can still catch the derived
      // JobError with its job id.
      if (!ServerLapse(error) || attempt == 10) throw;
      // The flag is set but never cleared here, so one variable can be passed to a whole run of
      // submits and tell afterwards whether any of them met a lapse.
      if (lapsed) *lapsed = true;
    }
    std::this_thread::sleep_for(100ms);
  }
}

// Finds the private server for each test and gives the test a scratch folder and a record of the
// protocol lines that its clients trace. Clients built with Options() write into that record
// through the fixture, so they must not outlive it.
class HylafaxClient : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = testing_support::FindHylafaxServer(false);
    // A skip here keeps the test body from running, but TearDown still runs, with folder_ not yet
    // set.
    if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *found;
    folder_ = std::filesystem::temp_directory_path() / UniqueTag("hylafax-client-test");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The overload taking an error code does not throw for a file system error, so a folder that
    // cannot be removed does not fail a test that has passed.
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  ClientOptions Options() {
    ClientOptions options;
    options.Timeout = 10s;
    // All clients of one test that use these options append to the same trace_. A test that asks
    // what one step sent has to clear it first.
    options.Trace = [this](const std::string& line) { trace_.push_back(line); };
    return options;
  }
  Login User() { return {"tester", std::nullopt}; }

  bool Traced(const std::string& start) const {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test: "->
    // PASS ****" is found whatever follows it.
    for (const auto& line : trace_)
      if (line.rfind(start, 0) == 0) return true;
    return false;
  }

  // faxstat -s lists the job.
  bool FaxstatLists(const std::string& jobId) {
    const auto listing = server_.Faxstat("-s", folder_);
    // When faxstat gives no result, the job's presence in the server's sendq folder answers
    // instead.
    if (!listing) return server_.InQueue("sendq", jobId);
    // The blank after the id keeps job 12 from matching the line of job 123.
    for (const auto& line : testing_support::ReadFileLines(folder_ / "stdout.txt"))
      if (line.rfind(jobId + " ", 0) == 0) return true;
    return false;
  }

  HylafaxServer server_;
  std::filesystem::path folder_;
  std::vector<std::string> trace_;
};

TEST_F(HylafaxClient, UploadsADocumentAndSubmitsAJobWithItsParameters) {
  Client client(server_.Address, User(), Options());
  const Document document = PostScript("the attachment", 5000);
  const std::string handle = client.Upload(document);
  // The server picks the name of an uploaded document, so only its beginning can be checked. Jobs
  // refer to the document by this handle.
  EXPECT_EQ(handle.rfind("/tmp/doc", 0), 0u) << handle;

  const std::string tag = UniqueTag("submit");
  JobSubmission job;
  job.Parameters = Basic("555-01-23", tag);
  job.Parameters.insert(job.Parameters.end(), {{"TOUSER", "Ann Smith"},
                                               {"TOCOMPANY", "Acme Ltd."},
                                               {"REGARDING", "The quarterly figures"},
                                               {"VRES", "196"}});
  // One upload serves as both cover and document, so the job file must show two entries whose
  // contents can both be compared with the same bytes.
  job.Cover = handle;
  job.Documents = {handle};
  const std::string id = SubmitPastLapses(client, job);
  client.Quit();

  const auto file = server_.JobFile(id);
  // An empty map means that no job file was found. The test must stop there, because at() below
  // throws for a key that is absent.
  ASSERT_FALSE(file.empty()) << "no job file for job " << id;
  EXPECT_EQ(file.at("queue"), "sendq");
  EXPECT_EQ(file.at("external"), "555-01-23");
  EXPECT_EQ(file.at("receiver"), "Ann Smith");
  EXPECT_EQ(file.at("company"), "Acme Ltd.");
  EXPECT_EQ(file.at("regarding"), "The quarterly figures");
  EXPECT_EQ(file.at("jobtag"), tag);
  EXPECT_EQ(file.at("resolution"), "196");
  EXPECT_EQ(file.at("owner"), "tester");
  // The cover, then the document, each the bytes uploaded.
  ASSERT_TRUE(file.contains("postscript")) << "no document in the job file";
  // The entry holds one line per document, cover first. The text after the last "::" is therefore
  // the file of the final line, the document proper, as a path relative to the spool folder; the
  // cover is recognised by ".cover" in the first line.
  const std::string documents = file.at("postscript");
  ASSERT_NE(documents.find('\n'), std::string::npos) << documents;
  const std::string cover = documents.substr(documents.rfind("::") + 2);
  const std::string first = documents.substr(0, documents.find('\n'));
  EXPECT_NE(first.find(".cover"), std::string::npos) << documents;
  EXPECT_EQ(testing_support::ReadFileBytes(server_.Spool / cover), document.Bytes) << cover;
  EXPECT_TRUE(FaxstatLists(id));
  EXPECT_TRUE(Traced("-> QUIT"));
}

TEST_F(HylafaxClient, WritesQuotesAndBackslashesSoTheServerKeepsThemAsGiven) {
  // These are the characters that matter inside a quoted protocol string: a quote within the
  // value, a backslash before an ordinary letter, a backslash at the very end, where it would meet
  // the closing quote, and single bytes above 0x7f that are not valid UTF-8.
  const std::vector<std::string> values = {"say \"hi\"", "C:\\fax\\out", "\\\"",
                                           "\"",         "end\\",        "caf\xe9 \xab\xbb"};
  Client client(server_.Address, User(), Options());
  for (const auto& value : values) {
    JobSubmission job;
    job.Parameters = Basic("555", UniqueTag("quote"));
    job.Parameters.push_back({"TOUSER", value});
    job.Documents = {client.Upload(PostScript("quoted"))};
    const std::string id = SubmitPastLapses(client, job);
    // Indexing the returned map gives an empty string for a missing key, so an absent receiver
    // shows up as a failed comparison and not as an exception.
    EXPECT_EQ(server_.JobFile(id)["receiver"], value) << "job " << id;
  }
}

TEST_F(HylafaxClient, RefusesAValueWithALineEndBeforeSendingAnything) {
  // A line end inside a value would end the command early and make the server read the rest, such
  // as JKILL, as a command of its own. The explicit length of 8 keeps the NUL and what follows it;
  // without it the string would stop at "nul".
  const std::vector<std::string> values = {"a\r\nJKILL", "two\nlines", "cr\ronly",
                                           std::string("nul\0byte", 8)};
  Client client(server_.Address, User(), Options());
  const std::string handle = client.Upload(PostScript("line ends"));
  for (const auto& value : values) {
    // Cleared after the upload and before each submit, so that an empty trace afterwards proves
    // the value was refused before a single command went out.
    trace_.clear();
    JobSubmission job;
    job.Parameters = Basic("555", UniqueTag("lineend"));
    job.Parameters.push_back({"REGARDING", value});
    job.Documents = {handle};
    try {
      client.Submit(job);
      ADD_FAILURE() << "accepted a value with a line end";
    } catch (const HylafaxError& error) {
      EXPECT_EQ(error.ErrorKind(), Kind::Refused);
      EXPECT_NE(std::string(error.what()).find("REGARDING"), std::string::npos) << error.what();
    }
    // The message is built only when the expectation fails, which is when the trace has a first
    // line; front() is not reached on an empty trace.
    EXPECT_TRUE(trace_.empty()) << "sent: " << trace_.front();
  }
  // A name that is not one word is refused the same way.
  JobSubmission job;
  // The fault is in the name this time: it carries a blank, quotes and a line end.
  job.Parameters = {{"TOUSER \"x\"\r\nJKILL", "y"}};
  EXPECT_THROW(client.Submit(job), HylafaxError);
  // The connection still serves.
  job.Parameters = Basic("555", UniqueTag("after"));
  job.Documents = {handle};
  EXPECT_TRUE(server_.InQueue("sendq", SubmitPastLapses(client, job)));
}

TEST_F(HylafaxClient, SubmitsManyJobsOverOneConnectionWithOneUpload) {
  Client client(server_.Address, User(), Options());
  const std::string handle = client.Upload(PostScript("many"));
  // ids and jobs run in parallel: entry i of both belongs to the number 555-(1000 + i), and a job
  // submitted again replaces its id in place.
  std::vector<std::string> ids;
  std::vector<JobSubmission> jobs;
  bool lapsed = false;
  for (int i = 0; i < 60; ++i) {
    JobSubmission job;
    job.Parameters = Basic("555-" + std::to_string(1000 + i), UniqueTag("many"));
    // Only the first names a recipient: the others must not inherit it.
    if (i == 0) job.Parameters.push_back({"TOUSER", "First Only"});
    job.Documents = {handle};
    ids.push_back(SubmitPastLapses(client, job, &lapsed));
    jobs.push_back(std::move(job));
  }
  client.Quit();
  // After a lapse the server may drop a job it took: as the product does, a connection of its
  // own finds which are queued, and those lost are submitted once more.
  for (int round = 0; lapsed && round < 3; ++round) {
    // Each round asks for the whole queue once and compares all 60 ids with it. A round that finds
    // nothing missing leaves lapsed false and ends the loop; three rounds are the limit.
    Client check(server_.Address, User(), Options());
    std::set<std::string> queued;
    for (const auto& status : check.ListJobs()) queued.insert(status.Id);
    lapsed = false;  // checked again when any was submitted once more
    for (int i = 0; i < 60; ++i) {
      if (queued.contains(ids[i])) continue;
      // The job is sent again with its old parameters, so the checks below hold for it unchanged.
      // The flag is set by the next line whether or not this submit met a lapse, so it is not
      // passed.
      ids[i] = SubmitPastLapses(check, jobs[i]);
      lapsed = true;
    }
    check.Quit();
  }
  for (int i = 0; i < 60; ++i) {
    const auto file = server_.JobFile(ids[i]);
    ASSERT_FALSE(file.empty()) << "job " << ids[i];
    EXPECT_EQ(file.at("external"), "555-" + std::to_string(1000 + i));
    // The recipient given to job 0 must not carry over to later jobs on the same connection, whose
    // receiver has to be present but empty.
    EXPECT_EQ(file.at("receiver"), i == 0 ? "First Only" : "") << "job " << ids[i];
  }
}

TEST_F(HylafaxClient, UploadsOverAnActiveDataConnectionWhenAsked) {
  ClientOptions options = Options();
  options.Passive = false;
  Client client(server_.Address, User(), options);
  const Document document = PostScript("active", 200000);
  JobSubmission job;
  job.Parameters = Basic("555", UniqueTag("active"));
  job.Documents = {client.Upload(document)};
  const std::string id = SubmitPastLapses(client, job);
  // EPRT is the active form, in which the client listens and names its own address; the 1 stands
  // for IPv4. The port is left out of the prefix because it differs from run to run.
  EXPECT_TRUE(Traced("-> EPRT |1|127.0.0.1|"));
  EXPECT_FALSE(Traced("-> EPSV"));
  const std::string documents = server_.JobFile(id)["postscript"];
  EXPECT_EQ(
      testing_support::ReadFileBytes(server_.Spool / documents.substr(documents.rfind("::") + 2)),
      document.Bytes);
}

// A job refused before it was submitted is left to end with the session (deleting it would have
// the server drop the next job accepted); one the scheduler refused may stay, and Remove takes it.
TEST_F(HylafaxClient, ASubmitTheServerRefusesLeavesNoJobBehindOnceTheSessionEnds) {
  // Each entry gives the parameters, the cover and the documents in that order. The first fails on
  // its document and the second on a parameter name, both before submission; the third is taken in
  // full and refused at the end, so its error must say that the job may be queued.
  const struct {
    JobSubmission job;
    bool mayBeQueued;
  } refused[] = {
      {{Basic("555", UniqueTag("refused")), std::nullopt, {"/tmp/no-such-document.ps"}}, false},
      {{{{"LASTTIME", "000259"}, {"NOSUCHPARAMETER", "x"}}, std::nullopt, {}}, false},
      // Accepted parameter by parameter; the scheduler refuses a job without documents.
      {{Basic("555", UniqueTag("refused")), std::nullopt, {}}, true},
  };
  // ids gathers the jobs that must be gone at the end, queued those among them that need an
  // explicit Remove, and lapsed those refused by the server's lapse on the way.
  std::vector<std::string> ids, queued, lapsed;
  {
    Client client(server_.Address, User(), Options());
    for (const auto& c : refused) {
      for (int attempt = 1;; ++attempt) {
        try {
          const std::string id = client.Submit(c.job);
          ADD_FAILURE() << "job " << id << " accepted";
        } catch (const hylafax::JobError& error) {
          // The server's own lapse refuses a job of its own accord: that one too must leave
          // nothing, and the case is asked again, as the product does.
          if (ServerLapse(error) && !error.MayBeQueued() && attempt < 10) {
            lapsed.push_back(error.JobId());
            std::this_thread::sleep_for(100ms);
            continue;
          }
          EXPECT_EQ(error.ErrorKind(), Kind::Refused) << error.what();
          EXPECT_FALSE(error.ServerReply().empty());
          EXPECT_EQ(error.MayBeQueued(), c.mayBeQueued) << error.what();
          // The message must end with the job's fate, for example " (job 12 may be queued)" or "
          // (job 12 not submitted)".
          const std::string end =
              " (job " + error.JobId() + (c.mayBeQueued ? " may be queued)" : " not submitted)");
          EXPECT_TRUE(std::string(error.what()).ends_with(end)) << error.what();
          ids.push_back(error.JobId());
          if (error.MayBeQueued()) queued.push_back(error.JobId());
        }
        break;
      }
    }
    // Ending the session is what lets the unsubmitted jobs go, so it has to come before the queues
    // are looked at.
    client.Quit();
  }
  // One id per case is checked before the lapsed ones are added, since their number varies from
  // run to run.
  ASSERT_EQ(ids.size(), 3u);
  ids.insert(ids.end(), lapsed.begin(), lapsed.end());
  Client cleaner(server_.Address, User(), Options());
  for (const auto& id : queued) cleaner.Remove(id);
  cleaner.Quit();
  for (const auto& id : ids) {
    // The server clears up in its own time, so each id gets up to 100 pauses of 50 ms, five
    // seconds, before its absence is required.
    for (int i = 0; i < 100 && (server_.InQueue("sendq", id) || server_.InQueue("doneq", id)); ++i)
      std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(server_.InQueue("sendq", id)) << id;
    EXPECT_FALSE(server_.InQueue("doneq", id)) << id;
  }
}

TEST_F(HylafaxClient, RemoveTakesAJobOffTheServer) {
  Client client(server_.Address, User(), Options());
  JobSubmission job;
  job.Parameters = Basic("555", UniqueTag("remove"));
  job.Documents = {client.Upload(PostScript("removed"))};
  const std::string id = SubmitPastLapses(client, job);
  // The job must first be seen in the listing; otherwise its absence after Remove would prove
  // nothing.
  ASSERT_TRUE(FaxstatLists(id));
  EXPECT_TRUE(client.Remove(id));
  EXPECT_FALSE(FaxstatLists(id));
  EXPECT_FALSE(server_.InQueue("sendq", id));
  EXPECT_FALSE(server_.InQueue("doneq", id));
  // Remove tells an unknown job by returning false, while an id that is not one word, as below, is
  // an error.
  EXPECT_FALSE(client.Remove(id)) << "a job the server no longer holds";
  EXPECT_THROW(client.Remove("1 2"), HylafaxError);
}

TEST_F(HylafaxClient, ReportsAServerThatIsDownAsUnreachableAtOnce) {
  std::uint16_t port = 0;
  {
    // Listening for a moment obtains a free port from the system. The socket closes at the end of
    // the block, so the connection below meets a port where nobody listens.
    const auto listener = hylafax::detail::Socket::Listen("127.0.0.1");
    port = listener.Local().Port;
  }
  ClientOptions options = Options();
  // The timeout is twice the limit checked at the end, so the test can pass only if the refused
  // connection is reported at once and not by waiting the timeout out.
  options.Timeout = 20s;
  const auto start = std::chrono::steady_clock::now();
  try {
    Client client({"127.0.0.1", port}, User(), options);
    ADD_FAILURE() << "connected to a closed port";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Unreachable);
    EXPECT_TRUE(error.Transient());
    EXPECT_NE(std::string(error.what()).find("127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << error.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(HylafaxClient, GivesUpOnAServerThatNeverAnswersWithinTheTimeout) {
  hylafax_test::SilentServer silent;
  ClientOptions options = Options();
  options.Timeout = 500ms;
  const auto start = std::chrono::steady_clock::now();
  try {
    Client client({"127.0.0.1", silent.Port()}, User(), options);
    ADD_FAILURE() << "logged in to a silent server";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Timeout) << error.what();
    // The message names the step that was waited for, here the server's first words after the
    // connection was made.
    EXPECT_NE(std::string(error.what()).find("greeting"), std::string::npos) << error.what();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound lies a little under the 500 ms timeout to leave room for timer slack; the
  // upper one is wide so that a busy machine does not fail the test.
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 10s);
}

TEST_F(HylafaxClient, AConnectionCutInTheMiddleOfAnUploadLeavesNoJob) {
  // The proxy gives way after 100000 bytes and the document below has at least 400000, so the cut
  // falls within the transfer of the document.
  hylafax_test::CuttingProxy proxy(server_.Address.Port, 100000);
  // Taken before the upload and compared at the end, to show that the part that did arrive was not
  // kept as a document.
  const auto documentsBefore = server_.Documents();
  const std::string tag = UniqueTag("cut");
  Client client({"127.0.0.1", proxy.Port()}, User(), Options());
  JobSubmission job;
  job.Parameters = Basic("555", tag);
  try {
    job.Documents = {client.Upload(PostScript("cut", 400000))};
    client.Submit(job);
    ADD_FAILURE() << "the upload went through the cut";
  } catch (const HylafaxError& error) {
    // Depending on how the cut reaches the client, it sees a closed connection or waits in vain;
    // either way a later try may succeed, so the error must be transient.
    EXPECT_TRUE(error.ErrorKind() == Kind::Broken || error.ErrorKind() == Kind::Timeout)
        << error.what();
    EXPECT_TRUE(error.Transient());
    EXPECT_NE(std::string(error.what()).find("127.0.0.1:" + std::to_string(proxy.Port())),
              std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(proxy.Cut());
  // The connection is given up: nothing more goes over it.
  EXPECT_THROW(client.Submit(job), HylafaxError);
  Client check(server_.Address, User(), Options());
  EXPECT_TRUE(check.FindJobsByTag(tag).empty());
  EXPECT_EQ(server_.Documents(), documentsBefore);
}

// Runs the same fixture against the server that asks for a password. This SetUp makes no scratch
// folder, so folder_ stays empty and FaxstatLists, which reads faxstat's output from there, is not
// for these tests.
class HylafaxPasswordClient : public HylafaxClient {
 protected:
  void SetUp() override {
    const auto found = testing_support::FindHylafaxServer(true);
    if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *found;
  }
};

TEST_F(HylafaxPasswordClient, LogsInOnlyWithTheRightPasswordAndNeverShowsIt) {
  struct Case {
    const char* what;
    std::optional<std::string> password;
  };
  // Two of the passwords contain the right one, so a message that repeats them would give it away
  // too; the checks below look for the whole password as sent.
  const std::vector<Case> refused = {{"no password", std::nullopt},
                                     {"a wrong password", "wrong-" + server_.Password},
                                     // hfaxd echoes a PASS it cannot parse in its reply
                                     {"a password the server echoes", "echoed " + server_.Password},
                                     {"an empty password", ""}};
  for (const auto& c : refused) {
    trace_.clear();
    try {
      Client client(server_.Address, {server_.User, c.password}, Options());
      ADD_FAILURE() << "logged in with " << c.what;
    } catch (const HylafaxError& error) {
      EXPECT_EQ(error.ErrorKind(), Kind::LoginRefused) << c.what << ": " << error.what();
      // The same login would be refused again, so the error must not invite another try.
      EXPECT_FALSE(error.Transient());
      EXPECT_NE(std::string(error.what()).find(server_.User), std::string::npos);
      // An empty string is found in any text at position 0, so the search for a leaked password
      // makes sense only when there is one.
      if (c.password && !c.password->empty()) {
        EXPECT_EQ(std::string(error.what()).find(*c.password), std::string::npos) << c.what;
        EXPECT_EQ(error.ServerReply().find(*c.password), std::string::npos) << c.what;
        for (const auto& line : trace_)
          EXPECT_EQ(line.find(*c.password), std::string::npos) << c.what << ": " << line;
      }
    }
  }
  trace_.clear();
  Client client(server_.Address, {server_.User, server_.Password}, Options());
  EXPECT_TRUE(Traced("-> PASS ****"));
  for (const auto& line : trace_) EXPECT_EQ(line.find(server_.Password), std::string::npos);
  JobSubmission job;
  job.Parameters = Basic("555", UniqueTag("password"));
  job.Documents = {client.Upload(PostScript("with a password"))};
  EXPECT_EQ(server_.JobFile(SubmitPastLapses(client, job))["owner"], server_.User);
}

TEST_F(HylafaxClient, ListsTheServersJobsWithTheirFieldsAndFindsOneByItsTag) {
  Client client(server_.Address, User(), Options());
  const std::string tag = UniqueTag("list");
  JobSubmission job;
  job.Parameters = Basic("555-77-66", tag);
  // The blanks, bar and quotes in the recipient must survive both the submit and the parsing of
  // the server's listing.
  job.Parameters.insert(job.Parameters.end(),
                        {{"TOUSER", "Bo | \"B\""}, {"TOCOMPANY", "Firm"}, {"MAXDIALS", "7"}});
  job.Documents = {client.Upload(PostScript("listed"))};
  const std::string id = SubmitPastLapses(client, job);

  // Until the scheduler has taken it up, the job shows as suspended.
  auto found = client.FindJobsByTag(tag);
  // Waits at most five seconds, and stops early if the tag no longer finds exactly one job, which
  // the assertion then reports.
  for (int i = 0; i < 100 && found.size() == 1 && found[0].StateCode == 'T'; ++i) {
    std::this_thread::sleep_for(50ms);
    found = client.FindJobsByTag(tag);
  }
  ASSERT_EQ(found.size(), 1u);
  const auto& status = found.front();
  EXPECT_EQ(status.Id, id);
  EXPECT_FALSE(status.Finished);
  EXPECT_EQ(status.Number, "555-77-66");
  EXPECT_EQ(status.Recipient, "Bo | \"B\"");
  EXPECT_EQ(status.Company, "Firm");
  EXPECT_EQ(status.Owner, "tester");
  EXPECT_EQ(status.MaxDials, 7);
  EXPECT_EQ(status.Dials, 0);
  // The job does not set this one, so the value is the server's default.
  EXPECT_EQ(status.MaxTries, 3);
  // No modem: the job waits (or is blocked behind the others, or not yet taken up by a busy
  // scheduler); never done.
  EXPECT_NE(std::string("WBSPT").find(status.StateCode), std::string::npos) << status.StateCode;
  // The server's own record of the job: its send time (once scheduled) and state.
  const auto file = server_.JobFile(id);
  // A job still suspended has no settled send time to compare with the record.
  if (status.StateCode != 'T') {
    EXPECT_EQ(std::to_string(status.SendTime), file.at("tts"));
  }
  EXPECT_EQ(status.Status, file.at("status"));
  bool listed = false;
  for (const auto& any : client.ListJobs()) listed = listed || any.Id == id;
  EXPECT_TRUE(listed);
  EXPECT_EQ(hylafax::StateName('W'), "waiting");
  EXPECT_EQ(hylafax::StateName('F'), "failed");
}

TEST_F(HylafaxClient, ReadsEveryParameterOfOneJob) {
  Client client(server_.Address, User(), Options());
  JobSubmission job;
  job.Parameters = Basic("555-12", UniqueTag("params"));
  job.Parameters.push_back({"REGARDING", "Parameters: all"});
  job.Documents = {client.Upload(PostScript("parameters"))};
  const std::string id = SubmitPastLapses(client, job);
  std::map<std::string, std::string> parameters;
  for (const auto& parameter : client.JobParameters(id))
    parameters[parameter.Name] = parameter.Value;
  EXPECT_EQ(parameters["DIALSTRING"], "555-12");
  EXPECT_EQ(parameters["REGARDING"], "Parameters: all");
  EXPECT_EQ(parameters["JOBID"], id);
  EXPECT_EQ(parameters["OWNER"], "tester");
  // The job set only four parameters, so a count above 30 shows that the server's own were read as
  // well.
  EXPECT_GT(parameters.size(), 30u);
  EXPECT_THROW(client.JobParameters("999999"), HylafaxError);
}

TEST_F(HylafaxClient, CancelKillsAWaitingJobAndRefusesOthersWithTheServersWords) {
  Client client(server_.Address, User(), Options());
  JobSubmission job;
  job.Parameters = Basic("555", UniqueTag("cancel"));
  job.Documents = {client.Upload(PostScript("cancelled"))};
  const std::string id = SubmitPastLapses(client, job);
  ASSERT_TRUE(FaxstatLists(id));
  client.Cancel(id);
  // The scheduler moves the killed job to the done queue.
  for (int i = 0; i < 100 && server_.InQueue("sendq", id); ++i) std::this_thread::sleep_for(50ms);
  // Unlike Remove, Cancel leaves the job's record on the server: it goes from sendq to doneq.
  EXPECT_FALSE(FaxstatLists(id));
  EXPECT_TRUE(server_.InQueue("doneq", id));

  // Expects the cancel to fail with the given words in the server's reply, and that reply to
  // appear whole in the error's message.
  const auto refused = [&](const std::string& jobId, const std::string& words) {
    try {
      client.Cancel(jobId);
      ADD_FAILURE() << "cancelled job " << jobId;
    } catch (const HylafaxError& error) {
      EXPECT_EQ(error.ErrorKind(), Kind::Refused);
      EXPECT_NE(error.ServerReply().find(words), std::string::npos) << error.ServerReply();
      EXPECT_NE(std::string(error.what()).find(error.ServerReply()), std::string::npos);
    }
  };
  refused("999999", "does not exist");
  refused(id, "already done");
  // Another user's job.
  Client other(server_.Address, {"someoneelse", std::nullopt}, Options());
  job.Parameters = Basic("555", UniqueTag("cancel"));
  job.Documents = {other.Upload(PostScript("not yours"))};
  const std::string theirs = SubmitPastLapses(other, job);
  refused(theirs, "not permitted");
  // The job is removed over its owner's connection, so that it does not stay in the queue for
  // later tests.
  other.Remove(theirs);
}

// A file's modification time, seconds since 1970.
std::time_t ModificationTime(const std::filesystem::path& file) {
  return std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(std::filesystem::last_write_time(file)));
}

TEST_F(HylafaxClient, ListsAndFetchesAReceivedFaxByteForByte) {
  const auto tiff = server_.Spool / "recvq" / "fax00000001.tif";
  if (!std::filesystem::exists(tiff)) GTEST_SKIP() << "no received fax (ghostscript missing)";
  Client client(server_.Address, User(), Options());
  const auto faxes = client.ListReceived();
  ASSERT_EQ(faxes.size(), 1u);
  EXPECT_EQ(faxes[0].File, "fax00000001.tif");
  EXPECT_EQ(faxes[0].Pages, 2);
  EXPECT_EQ(faxes[0].Size, std::filesystem::file_size(tiff));
  EXPECT_FALSE(faxes[0].Receiving);
  EXPECT_FALSE(faxes[0].Received.empty());
  EXPECT_EQ(faxes[0].ReceivedTime, ModificationTime(tiff));
  {
    // The server leaves its short time empty for a fax of the current second or later: the
    // client gives its full date and time. (The suite holds the servers alone: the fax's bytes
    // stay as they are, its time is put back.)
    // A shifted clock (libfaketime) shifts the file times read but not those written: the
    // shift is measured first, so that the fax reads three days ahead of now.
    const auto setTime = [&](std::time_t t) {
      std::filesystem::last_write_time(
          tiff, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
    };
    // Remembered as read, so it includes any shift of the clock; setTime has to be given the value
    // less that shift to restore it.
    const std::time_t was = ModificationTime(tiff), now = std::time(nullptr);
    setTime(now);
    // The difference between the time read back and the time written. With a shift of 50, writing
    // 950 reads as 1000, so a time meant to be read as X is written as X - shift.
    const std::time_t shift = ModificationTime(tiff) - now;
    // 3 * 86400 + 3723 seconds is three days, one hour, two minutes and three seconds ahead.
    setTime(now + 3 * 86400 + 3723 - shift);
    const std::time_t ahead = ModificationTime(tiff);
    // A session of its own: hfaxd keeps what it read of a fax for the session.
    Client fresh(server_.Address, User(), Options());
    const auto later = fresh.ListReceived();
    fresh.Quit();
    // The time is put back before the assertions, because a failed ASSERT leaves the test at once
    // and would leave the fax dated in the future.
    setTime(was - shift);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].ReceivedTime, ahead);
    // yyyy/mm/dd hh.mm.ss, in the server's zone: the seconds are those of `ahead`.
    ASSERT_EQ(later[0].Received.size(), 19u) << later[0].Received;
    // Characters 17 and 18 are the seconds, padded to two digits: 7 must read "07". Time zones
    // differ by whole minutes, so the server's zone does not alter them.
    EXPECT_EQ(later[0].Received.substr(17),
              (ahead % 60 < 10 ? "0" : "") + std::to_string(ahead % 60))
        << later[0].Received;
  }
  const std::string bytes = client.Fetch(faxes[0].File);
  EXPECT_EQ(bytes, testing_support::ReadFileBytes(tiff));
  EXPECT_EQ(hylafax::SniffFormat(bytes), DocumentFormat::TIFF);
  // Each of these is not a plain file name: a path out of the folder, nothing, the parent folder,
  // two words, and a second command behind a line end.
  for (const std::string name : {"../etc/hosts.hfaxd", "", "..", "a b", "x\r\nDELE y"})
    EXPECT_THROW(client.Fetch(name), HylafaxError) << name;
  try {
    client.Fetch("fax99999999.tif");
    ADD_FAILURE() << "fetched a fax that is not there";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Refused) << error.what();
  }
}

TEST_F(HylafaxPasswordClient, AnswerNeedsAdministratorsAndIsRefusedWithoutAModem) {
  Client client(server_.Address, {server_.User, server_.Password}, Options());
  try {
    client.Answer("ttyS0");
    ADD_FAILURE() << "answered without administrative privileges";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Refused) << error.what();
  }
  try {
    // The refused attempt leaves the connection in use: the right password is given over the same
    // one below.
    client.Admin("wrong-" + server_.AdminPassword);
    ADD_FAILURE() << "administrator with a wrong password";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::LoginRefused) << error.what();
    EXPECT_EQ(std::string(error.what()).find(server_.AdminPassword), std::string::npos);
  }
  trace_.clear();
  client.Admin(server_.AdminPassword);
  EXPECT_TRUE(Traced("-> ADMIN ****"));
  try {
    client.Answer("ttyS0");
    ADD_FAILURE() << "answered on a modem that is not there";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Refused) << error.what();
    // With privileges the refusal is about the modem itself, which the reply names.
    EXPECT_NE(error.ServerReply().find("ttyS0"), std::string::npos) << error.ServerReply();
  }
  EXPECT_THROW(client.Answer("ttyS0\r\nSHUT NOW"), HylafaxError);
}

}  // namespace
