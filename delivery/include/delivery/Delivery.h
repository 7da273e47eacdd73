// Delivering a WinFax job to a HylaFAX server in one run: each document uploaded once, one
// server job submitted per recipient, and on a failure every job of the run removed again (or,
// for a caller that finds them again later, kept while the failure passes).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <delivery/Translation.h>
#include <hylafax/Client.h>
#include <hylafax/HylafaxError.h>
#include <winfax/Job.h>

namespace delivery {

// A recipient's job as the server took it.
struct DeliveredJob {
  std::string FaxNumber;  // as given
  std::string JobId;      // the server's job id
  std::string Note;       // what the recipient gets other than asked (BFT); empty when nothing
  std::string PassedTimeNote{};  // its time to send had passed and it went now; empty otherwise
  std::size_t Replaced = 0;      // characters of a text attachment sent as '?'
};

// A run that did not deliver: the job could not be translated (nothing was made on the server),
// or the server could not be reached, refused something or broke off (every job of the run that
// it had made was removed, unless Leftover() names some). The message names the server and what
// it refused.
class DeliveryError : public std::runtime_error {
 public:
  // The job could not be translated; or the server failed or refused it.
  enum class Kind { JobRefused, Server };
  // A failure of the kind, with its message, the jobs left on the server, and whether it passes.
  DeliveryError(Kind kind, const std::string& message, std::vector<std::string> leftover = {},
                bool transient = false)
      : std::runtime_error(message),
        kind_(kind),
        leftover_(std::move(leftover)),
        transient_(transient) {}
  // What kind of failure it was.
  Kind ErrorKind() const { return kind_; }
  // The same run may succeed later: the server could not be reached or broke off, rather than
  // refusing the job.
  bool Transient() const { return transient_; }
  // Jobs of the run left on the server: those that could not be removed again, or those kept
  // (OnBreak::KeepMade).
  const std::vector<std::string>& Leftover() const { return leftover_; }

 private:
  Kind kind_;
  std::vector<std::string> leftover_;
  bool transient_;
};

// What a run asks of a server: hylafax::Client's requests. The product's is the client itself; a
// host or test may put another in between.
class JobServer {
 public:
  virtual ~JobServer() = default;
  // Uploads a document; its server handle.
  virtual std::string Upload(const hylafax::Document& document) = 0;
  // Makes and submits a job; its server id.
  virtual std::string Submit(const hylafax::JobSubmission& job) = 0;
  // Removes a job of the run; false when the server holds no such job.
  virtual bool Remove(const std::string& jobId) = 0;
  // The ids of the jobs the server lists in its send and done queues.
  virtual std::vector<std::string> JobIds() = 0;
  // The ids of the jobs still to be sent (the send queue). By default every job listed, which
  // may count a finished job as still to be sent, never the other way round.
  virtual std::vector<std::string> QueuedJobIds() { return JobIds(); }
  // Ends the session (QUIT).
  virtual void Quit() = 0;
};
// Opens a new connection to the server, logged in; throws hylafax::HylafaxError when it cannot.
using JobServerFactory = std::function<std::unique_ptr<JobServer>()>;
// A JobServer of a real connection: hylafax::Client logged in to the server.
std::unique_ptr<JobServer> MakeClientServer(const hylafax::ServerAddress& server,
                                            const hylafax::Login& login,
                                            const hylafax::ClientOptions& options);

// How a run talks to the server and what its cover pages say.
struct DeliveryOptions {
  hylafax::ClientOptions Client;  // the connections' timeouts, data connections and trace
  // The cover page's "From"; empty: the login's user name.
  std::string Sender;
  hylafax::TextOptions Text{};  // how a text attachment's unshowable characters go
  // Every recipient's job's page size, kill time, tries, dials, priority and notification.
  ServerJobSettings JobSettings{};
};

// Translates the job and delivers it to the server; the recipients' jobs in the order of the
// records. DeliveryError when it does not deliver.
std::vector<DeliveredJob> Deliver(const winfax::FaxJob& job, const hylafax::ServerAddress& server,
                                  const hylafax::Login& login, const DeliveryOptions& options = {});

// What a run that breaks off for a passing reason (the server unreachable, the connection
// lost) does with the jobs it made: removes them, or leaves them queued on the server for a
// later run that finds them by their tags (a removed job may have been dialling already).
enum class OnBreak { RemoveMade, KeepMade };

// The same for a translated job, on connections the factory opens; `serverName` for messages.
// The cover page documents are rendered as each recipient's turn comes. Once the session that
// made the jobs has ended (QUIT), the server's queues are read on a new connection: a job the
// server dropped is made again in a new session (a few times at most). A job id given twice
// fails the run. A refusal always removes the run's jobs, once the session has ended, going on
// past any job the server will not let go; those left are named in Leftover().
std::vector<DeliveredJob> Deliver(const Translation& translation, const JobServerFactory& connect,
                                  const std::string& serverName,
                                  OnBreak onBreak = OnBreak::RemoveMade);

}  // namespace delivery
