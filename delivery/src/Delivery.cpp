#include <delivery/Delivery.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace delivery {
namespace {

class ClientServer final : public JobServer {
 public:
  ClientServer(const hylafax::ServerAddress& server, const hylafax::Login& login,
               const hylafax::ClientOptions& options)
      : client_(server, login, options) {}
  std::string Upload(const hylafax::Document& document) override {
    return client_.Upload(document);
  }
  std::string Submit(const hylafax::JobSubmission& job) override { return client_.Submit(job); }
  bool Remove(const std::string& jobId) override { return client_.Remove(jobId); }
  std::vector<std::string> JobIds() override {
    std::vector<std::string> ids;
    for (const hylafax::JobStatus& job : client_.ListJobs()) ids.push_back(job.Id);
    return ids;
  }
  std::vector<std::string> QueuedJobIds() override {
    std::vector<std::string> ids;
    for (const hylafax::JobStatus& job : client_.ListJobs())
      if (!job.Finished) ids.push_back(job.Id);
    return ids;
  }
  void Quit() override { client_.Quit(); }

 private:
  hylafax::Client client_;
};

// hfaxd (6.0.7) refuses now and then a job made in the first milliseconds of a second as having
// no dial string, often a few in a row. The client leaves the refused job to end with the
// session (it was never submitted, so nothing of it is queued); the same job is made again at
// once, and only after a few refusals in a row a moment later, out of that stretch of the
// second. The server may still drop a job it accepted once the session ends: after every
// session the queue is read on a connection of its own, and the jobs missing from it are made
// again, a few rounds at most.
constexpr int kSubmitAttempts = 10;
constexpr int kSubmitAttemptsAtOnce = 3;
constexpr auto kSubmitPause = std::chrono::milliseconds(100);
constexpr int kSessions = 3;

std::string JobList(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
  return out;
}

// What a run has made so far: each recipient's job id (empty until made), and the jobs whose
// submission failed but which the server may keep.
struct RunJobs {
  std::vector<std::string> ids;
  std::vector<std::string> uncertain;
  std::set<std::string> given;  // every id the server gave in this run

  std::vector<std::string> Made() const {
    std::vector<std::string> made;
    for (const std::string& id : ids)
      if (!id.empty()) made.push_back(id);
    return made;
  }
};

std::string Submit(JobServer& server, const hylafax::JobSubmission& submission, RunJobs& run) {
  for (int attempt = 1;; ++attempt) {
    try {
      std::string id = server.Submit(submission);
      if (!run.given.insert(id).second)
        throw hylafax::HylafaxError(hylafax::HylafaxError::Kind::Broken,
                                    "the server gave job id " + id + " twice in one run");
      return id;
    } catch (const hylafax::HylafaxError& e) {
      if (const auto* job = dynamic_cast<const hylafax::JobError*>(&e); job && job->MayBeQueued())
        run.uncertain.push_back(job->JobId());
      const bool lostDialString = e.ErrorKind() == hylafax::HylafaxError::Kind::Refused &&
                                  e.ServerReply().find("missing DIALSTRING") != std::string::npos;
      if (!lostDialString || attempt == kSubmitAttempts) throw;
    }
    if (attempt >= kSubmitAttemptsAtOnce) std::this_thread::sleep_for(kSubmitPause);
  }
}

// One session: the jobs of the recipients at places, each made and submitted (the attachment
// uploaded once, a cover page for each), then QUIT.
void SubmitInSession(const Translation& translation, const std::vector<std::size_t>& places,
                     const JobServerFactory& connect, std::unique_ptr<JobServer>& server,
                     RunJobs& run, std::string& step) {
  step = "the connection";
  server = connect();
  std::optional<std::string> attachment;
  for (const std::size_t place : places) {
    const RecipientJob& job = translation.Jobs[place];
    hylafax::JobSubmission submission;
    submission.Parameters = job.Parameters;
    if (job.WithAttachment && translation.Attachment) {
      if (!attachment) {
        step = "the attachment " + translation.Attachment->Name;
        attachment = server->Upload(*translation.Attachment);
      }
      submission.Documents.push_back(*attachment);
    }
    if (job.Cover) {
      step = "the cover page for " + job.FaxNumber;
      submission.Cover = server->Upload(hylafax::CoverPageDocument(*job.Cover));
    }
    step = "the job for " + job.FaxNumber;
    run.ids[place] = Submit(*server, submission, run);
  }
  // A session that ends badly takes none of the jobs submitted back.
  try {
    server->Quit();
  } catch (const std::exception&) {
  }
  server.reset();
}

// The places of the jobs made that the server's queues do not list, read once the sessions
// that made them have ended.
std::vector<std::size_t> Missing(const RunJobs& run, const JobServerFactory& connect) {
  std::unique_ptr<JobServer> checker = connect();
  const std::vector<std::string> listed = checker->JobIds();
  try {
    checker->Quit();
  } catch (const std::exception&) {
  }
  const std::set<std::string> ids(listed.begin(), listed.end());
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < run.ids.size(); ++i)
    if (!run.ids[i].empty() && !ids.contains(run.ids[i])) missing.push_back(i);
  return missing;
}

// What removing a run's jobs came to.
struct Removal {
  std::size_t removed = 0;           // jobs the server held and let go
  std::vector<std::string> left;     // jobs that stay or may stay, in the order given
  std::string why;                   // the last failure, when some stay
  std::vector<std::string> refused;  // of left, those the server would not let go
};

// Passes over the jobs the server would not let go that its send queue does not hold: a job the
// scheduler refused at JSUBM is failed at once into the done queue, where the server cannot even
// select it, and is never sent. Where the queue cannot be read, every job left stays left.
void Unqueued(Removal& removal, const JobServerFactory& connect) {
  std::set<std::string> queued;
  try {
    std::unique_ptr<JobServer> checker = connect();
    for (std::string& id : checker->QueuedJobIds()) queued.insert(std::move(id));
    try {
      checker->Quit();
    } catch (const std::exception&) {
    }
  } catch (const std::exception&) {
    return;
  }
  std::erase_if(removal.left, [&](const std::string& id) {
    return !queued.contains(id) &&
           std::find(removal.refused.begin(), removal.refused.end(), id) != removal.refused.end();
  });
}

// Removes the jobs once the sessions that made them have ended, on a new connection, going on
// past a job the server will not let go; a lost connection is opened once more. A job the server
// no longer holds is gone already. Where no connection can be made, every job not yet removed
// stays.
Removal RemoveAll(const std::vector<std::string>& ids, const JobServerFactory& connect) {
  Removal result;
  std::unique_ptr<JobServer> server;
  std::size_t next = 0;
  for (int connections = 0; next < ids.size();) {
    if (!server) {
      if (connections++ == 2) break;
      try {
        server = connect();
      } catch (const std::exception& e) {
        result.why = e.what();
        break;
      }
    }
    try {
      if (server->Remove(ids[next])) ++result.removed;
      ++next;
    } catch (const hylafax::HylafaxError& e) {
      result.why = e.what();
      if (e.Transient()) {
        server.reset();
        continue;
      }
      result.refused.push_back(ids[next]);
      result.left.push_back(ids[next++]);
    } catch (const std::exception& e) {
      result.why = e.what();
      server.reset();
    }
  }
  result.left.insert(result.left.end(), ids.begin() + static_cast<std::ptrdiff_t>(next), ids.end());
  if (server) {
    try {
      server->Quit();
    } catch (const std::exception&) {
    }
  }
  if (!result.refused.empty()) Unqueued(result, connect);
  return result;
}

}  // namespace

std::vector<DeliveredJob> Deliver(const Translation& translation, const JobServerFactory& connect,
                                  const std::string& serverName, OnBreak onBreak) {
  RunJobs run;
  run.ids.resize(translation.Jobs.size());
  std::unique_ptr<JobServer> server;
  std::string step = "the connection";
  try {
    std::vector<std::size_t> places(translation.Jobs.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    for (int session = 1;; ++session) {
      SubmitInSession(translation, places, connect, server, run, step);
      step = "the check that every job is queued";
      places = Missing(run, connect);
      if (places.empty()) break;
      std::vector<std::string> dropped;
      for (const std::size_t place : places) {
        dropped.push_back(run.ids[place]);
        run.ids[place].clear();
      }
      if (session == kSessions)
        throw std::runtime_error("the server keeps dropping jobs it accepted (job(s) " +
                                 JobList(dropped) + ")");
    }
  } catch (const std::exception& e) {
    // The session ends first: a job never submitted goes with it.
    if (server) {
      try {
        server->Quit();
      } catch (const std::exception&) {
      }
      server.reset();
    }
    const auto* refusal = dynamic_cast<const hylafax::HylafaxError*>(&e);
    const bool transient = refusal == nullptr || refusal->Transient();
    const std::string where = "HylaFAX server " + serverName + ": ";
    std::string_view cause = e.what();
    if (cause.starts_with(where)) cause.remove_prefix(where.size());  // the client's own words
    std::string message = where + step + " failed: " + std::string(cause);
    std::vector<std::string> ours = run.Made();
    const std::size_t made = ours.size();
    ours.insert(ours.end(), run.uncertain.begin(), run.uncertain.end());
    if (transient && onBreak == OnBreak::KeepMade) {
      if (made > 0) message += "; job(s) " + JobList(run.Made()) + " of this run stay queued";
      throw DeliveryError(DeliveryError::Kind::Server, message, ours, true);
    }
    const Removal removal = RemoveAll(ours, connect);
    if (removal.left.empty()) {
      if (made > 0)
        message +=
            "; the " + std::to_string(made) + " job(s) already made in this run were removed";
    } else {
      message += "; job(s) " + JobList(removal.left) + " of this run could not be removed (" +
                 removal.why + ")";
    }
    throw DeliveryError(DeliveryError::Kind::Server, message, removal.left, transient);
  }
  std::vector<DeliveredJob> delivered;
  delivered.reserve(translation.Jobs.size());
  for (std::size_t i = 0; i < translation.Jobs.size(); ++i)
    delivered.push_back({translation.Jobs[i].FaxNumber, run.ids[i], translation.Jobs[i].Note,
                         translation.Jobs[i].PassedTimeNote,
                         translation.Attachment ? translation.Attachment->Replaced : 0});
  return delivered;
}

std::vector<DeliveredJob> Deliver(const winfax::FaxJob& job, const hylafax::ServerAddress& server,
                                  const hylafax::Login& login, const DeliveryOptions& options) {
  TranslationOptions translationOptions;
  translationOptions.Sender = options.Sender.empty() ? login.User : options.Sender;
  translationOptions.Text = options.Text;
  translationOptions.Settings = options.JobSettings;
  Translation translation;
  try {
    translation = Translate(job, translationOptions);
  } catch (const TranslationError& e) {
    throw DeliveryError(DeliveryError::Kind::JobRefused, "the job was not sent to HylaFAX server " +
                                                             server.ToString() + ": " + e.what());
  }
  const JobServerFactory connect = [&]() -> std::unique_ptr<JobServer> {
    return MakeClientServer(server, login, options.Client);
  };
  return Deliver(translation, connect, server.ToString());
}

std::unique_ptr<JobServer> MakeClientServer(const hylafax::ServerAddress& server,
                                            const hylafax::Login& login,
                                            const hylafax::ClientOptions& options) {
  return std::make_unique<ClientServer>(server, login, options);
}

}  // namespace delivery
