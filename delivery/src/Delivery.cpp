#include <delivery/Delivery.h>

#include <chrono>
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
  void Remove(const std::string& jobId) override { client_.Remove(jobId); }
  std::vector<std::string> JobIds() override {
    std::vector<std::string> ids;
    for (const hylafax::JobStatus& job : client_.ListJobs()) ids.push_back(job.Id);
    return ids;
  }
  void Quit() override { client_.Quit(); }

 private:
  hylafax::Client client_;
};

// hfaxd (6.0.7), given jobs in a rush, now and then loses a new job's parameters before JSUBM
// and refuses it as having no dial string, in bursts of up to a few jobs. The client has removed
// the refused job; the same job is tried again, a moment apart. After such a burst it may drop
// the next job it accepts while the connection that made it still lists it: a run that met one
// asks on a connection of its own which jobs are queued, and submits those lost once more.
constexpr int kSubmitAttempts = 10;
constexpr auto kSubmitPause = std::chrono::milliseconds(100);
constexpr int kCheckRounds = 3;

std::string Submit(JobServer& server, const hylafax::JobSubmission& submission, bool& lost) {
  for (int attempt = 1;; ++attempt) {
    try {
      return server.Submit(submission);
    } catch (const hylafax::HylafaxError& e) {
      const bool lostDialString = e.ErrorKind() == hylafax::HylafaxError::Kind::Refused &&
                                  e.ServerReply().find("missing DIALSTRING") != std::string::npos;
      if (!lostDialString || attempt == kSubmitAttempts) throw;
      lost = true;
    }
    std::this_thread::sleep_for(kSubmitPause);
  }
}

std::string JobList(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
  return out;
}

// Removes the run's jobs, on the connection still open and, where it fails, on a new one; the
// ids that could not be removed.
std::vector<std::string> RemoveAll(const std::vector<DeliveredJob>& made,
                                   std::unique_ptr<JobServer>& server,
                                   const JobServerFactory& connect) {
  std::vector<std::string> left;
  for (const DeliveredJob& job : made) left.push_back(job.JobId);
  for (int attempt = 0; attempt < 2 && !left.empty(); ++attempt) {
    try {
      if (!server || attempt > 0) {
        server.reset();
        server = connect();
      }
      while (!left.empty()) {
        server->Remove(left.back());
        left.pop_back();
      }
      server->Quit();
    } catch (const std::exception&) {
      // The next attempt starts on a new connection.
    }
  }
  return left;
}

}  // namespace

std::vector<DeliveredJob> Deliver(const Translation& translation, const JobServerFactory& connect,
                                  const std::string& serverName, OnBreak onBreak) {
  std::vector<DeliveredJob> made;
  std::unique_ptr<JobServer> server;
  std::string step = "the connection";
  try {
    server = connect();
    std::optional<std::string> attachment;
    if (translation.Attachment) {
      step = "the attachment " + translation.Attachment->Name;
      attachment = server->Upload(*translation.Attachment);
    }
    made.reserve(translation.Jobs.size());
    std::vector<hylafax::JobSubmission> submitted;  // kept once the server has lost one
    bool lost = false;
    for (const RecipientJob& job : translation.Jobs) {
      hylafax::JobSubmission submission;
      submission.Parameters = job.Parameters;
      if (job.Cover) {
        step = "the cover page for " + job.FaxNumber;
        submission.Cover = server->Upload(hylafax::CoverPageDocument(*job.Cover));
      }
      if (job.WithAttachment && attachment) submission.Documents.push_back(*attachment);
      step = "the job for " + job.FaxNumber;
      made.push_back(
          {job.FaxNumber, Submit(*server, submission, lost), job.Note, job.PassedTimeNote});
      submitted.push_back(lost ? std::move(submission) : hylafax::JobSubmission{});
    }
    for (int round = 0; lost && round < kCheckRounds; ++round) {
      step = "the check that every job is queued";
      std::vector<std::string> listed = connect()->JobIds();
      const std::set<std::string> ids(listed.begin(), listed.end());
      lost = false;
      for (std::size_t i = 0; i < made.size(); ++i) {
        if (ids.contains(made[i].JobId) || submitted[i].Parameters.empty()) continue;
        step = "the job for " + made[i].FaxNumber + ", which the server dropped";
        made[i].JobId = Submit(*server, submitted[i], lost);
        lost = true;
      }
    }
    if (lost) throw std::runtime_error("the server keeps dropping jobs it accepted");
  } catch (const std::exception& e) {
    const auto* refusal = dynamic_cast<const hylafax::HylafaxError*>(&e);
    const bool transient = refusal == nullptr || refusal->Transient();
    const std::string where = "HylaFAX server " + serverName + ": ";
    std::string_view cause = e.what();
    if (cause.starts_with(where)) cause.remove_prefix(where.size());  // the client's own words
    std::string message = where + step + " failed: " + std::string(cause);
    if (transient && onBreak == OnBreak::KeepMade) {
      std::vector<std::string> kept;
      for (const DeliveredJob& job : made) kept.push_back(job.JobId);
      if (!kept.empty()) message += "; job(s) " + JobList(kept) + " of this run stay queued";
      try {
        if (server) server->Quit();
      } catch (const std::exception&) {
        // The connection is gone already; the jobs stay the server's all the same.
      }
      throw DeliveryError(DeliveryError::Kind::Server, message, kept, true);
    }
    const std::vector<std::string> left = RemoveAll(made, server, connect);
    if (!made.empty())
      message += left.empty() ? "; the " + std::to_string(made.size()) +
                                    " job(s) already made in this run were removed"
                              : "; job(s) " + JobList(left) + " of this run could not be removed";
    throw DeliveryError(DeliveryError::Kind::Server, message, left, transient);
  }
  // Every job is the server's now: a session that ends badly takes none of them back.
  try {
    server->Quit();
  } catch (const std::exception&) {
  }
  return made;
}

std::vector<DeliveredJob> Deliver(const winfax::FaxJob& job, const hylafax::ServerAddress& server,
                                  const hylafax::Login& login, const DeliveryOptions& options) {
  TranslationOptions translationOptions;
  translationOptions.Sender = options.Sender.empty() ? login.User : options.Sender;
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
