// What went wrong between us and the fax server; the message names the server and what it said.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace hylafax {

// A failure of a request to the server, its kind and the server's last words.
class HylafaxError : public std::runtime_error {
 public:
  // What kind of failure it was.
  enum class Kind {
    Unreachable,   // no connection could be made
    LoginRefused,  // USER or PASS refused
    Refused,       // the server refused a request for good (a parameter, a document)
    Broken,        // the connection broke off or the server answered out of protocol
    Timeout,       // no answer within the time allowed
  };

  // A failure of the kind, with its message and the server's reply (empty when none).
  HylafaxError(Kind kind, const std::string& message, std::string serverReply = {})
      : std::runtime_error(message), kind_(kind), server_reply_(std::move(serverReply)) {}

  // What kind of failure it was.
  Kind ErrorKind() const { return kind_; }
  // The server's own words (its last reply line), empty when it said nothing.
  const std::string& ServerReply() const { return server_reply_; }
  // Trying the same again later may succeed (the server down, the connection lost).
  bool Transient() const { return kind_ != Kind::Refused && kind_ != Kind::LoginRefused; }

 private:
  Kind kind_;
  std::string server_reply_;
};

// A job request that failed once the server had made the job (JNEW): which job, and whether the
// server may keep it queued (JSUBM was sent and not plainly refused). A job that was never
// submitted ends with the session that made it.
class JobError : public HylafaxError {
 public:
  // The failure, the job's id and whether it may be queued.
  JobError(const HylafaxError& cause, std::string jobId, bool mayBeQueued)
      : HylafaxError(cause), job_id_(std::move(jobId)), may_be_queued_(mayBeQueued) {}
  // The server's id of the job.
  const std::string& JobId() const { return job_id_; }
  // The server may hold the job: whoever removes the run's jobs removes it too.
  bool MayBeQueued() const { return may_be_queued_; }

 private:
  std::string job_id_;
  bool may_be_queued_;
};

}  // namespace hylafax
