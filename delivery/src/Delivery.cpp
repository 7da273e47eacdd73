#include <delivery/Delivery.h>

#include <chrono>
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
  void Quit() override { client_.Quit(); }

 private:
  hylafax::Client client_;
};

// hfaxd (6.0.7) now and then loses a new job's parameters before JSUBM and refuses it as having
// no dial string (seen once in some hundred jobs, now and then twice running). The client has
// removed the refused job; the same job is tried again a few times, a moment apart.
constexpr int kSubmitAttempts = 4;
constexpr auto kSubmitPause = std::chrono::milliseconds(100);

std::string Submit(JobServer& server, const hylafax::JobSubmission& submission) {
  for (int attempt = 1;; ++attempt) {
    try {
      return server.Submit(submission);
    } catch (const hylafax::HylafaxError& e) {
      const bool lostDialString = e.ErrorKind() == hylafax::HylafaxError::Kind::Refused &&
                                  e.ServerReply().find("missing DIALSTRING") != std::string::npos;
      if (!lostDialString || attempt == kSubmitAttempts) throw;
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
                                  const std::string& serverName) {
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
    for (const RecipientJob& job : translation.Jobs) {
      hylafax::JobSubmission submission;
      submission.Parameters = job.Parameters;
      if (job.Cover) {
        step = "the cover page for " + job.FaxNumber;
        submission.Cover = server->Upload(hylafax::CoverPageDocument(*job.Cover));
      }
      if (job.WithAttachment && attachment) submission.Documents.push_back(*attachment);
      step = "the job for " + job.FaxNumber;
      made.push_back({job.FaxNumber, Submit(*server, submission), job.Note});
    }
  } catch (const std::exception& e) {
    const std::vector<std::string> left = RemoveAll(made, server, connect);
    std::string message = "HylaFAX server " + serverName + ": " + step + " failed: " + e.what();
    if (!made.empty())
      message += left.empty() ? "; the " + std::to_string(made.size()) +
                                    " job(s) already made in this run were removed"
                              : "; job(s) " + JobList(left) + " of this run could not be removed";
    throw DeliveryError(DeliveryError::Kind::Server, message, left);
  }
  // Every job is the server's now: a session that ends badly takes none of them back.
  try {
    server->Quit();
  } catch (const std::exception&) {
  }
  return made;
}

std::vector<DeliveredJob> Deliver(const winfaxsim::FaxJob& job,
                                  const hylafax::ServerAddress& server, const hylafax::Login& login,
                                  const DeliveryOptions& options) {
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
    return std::make_unique<ClientServer>(server, login, options.Client);
  };
  return Deliver(translation, connect, server.ToString());
}

}  // namespace delivery
