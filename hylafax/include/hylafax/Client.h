// A client of a HylaFAX server's own protocol (hfaxd): log in, upload documents, make, submit
// and remove jobs. Plain sockets, no other program is run; every connect and read has a timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <hylafax/Document.h>
#include <hylafax/HylafaxError.h>

namespace hylafax {

// Where a server listens.
struct ServerAddress {
  std::string Host;           // a name or an IP address
  std::uint16_t Port = 4559;  // HylaFAX's usual port unless given

  // "HOST" or "HOST:PORT" ("[::1]:PORT" for an IPv6 address); HylafaxError-free: throws
  // std::invalid_argument naming the text when it is not one.
  static ServerAddress Parse(const std::string& text);
  std::string ToString() const;  // "HOST:PORT"
};

// Who logs in to the server.
struct Login {
  std::string User;                     // USER
  std::optional<std::string> Password;  // sent only when the server asks for one
};

// How a client talks to its server.
struct ClientOptions {
  // Each connect, each reply as a whole (a multi-line one too), each read of a data connection.
  std::chrono::milliseconds Timeout{std::chrono::seconds(30)};
  bool Passive = true;  // passive data connections first (EPSV, PASV), active as the fallback
  // Each protocol line sent ("-> ...") and received ("<- ..."), passwords shown as "****".
  std::function<void(const std::string& line)> Trace;
};

// A job parameter as JPARM sets it; the client quotes the value (a double quote written \",
// a backslash \\) and refuses one that holds a line end before anything is sent. The name is
// letters and digits only. The server's default kill time has passed by the time a job is
// submitted (seen with 6.0.7): give LASTTIME (ddhhmm, e.g. "000259") with every job. USRKEY
// tags a job (JobStatus::Tag finds it again); the server keeps it in the same field as JOBINFO.
struct Parameter {
  std::string Name;   // JPARM's name, e.g. DIALSTRING
  std::string Value;  // as given; quoted by the client
};

// A job to make and submit: its parameters and the documents it sends.
struct JobSubmission {
  std::vector<Parameter> Parameters;   // in order
  std::optional<std::string> Cover;    // the server's handle of the cover page document
  std::vector<std::string> Documents;  // the server's handles, in order
};

// A job as the server's queues list it (JOBFMT, LIST sendq / doneq).
struct JobStatus {
  std::string Id;  // the server's job id
  // The server's one-letter state: ? unknown, T suspended, P pending, S sleeping, B blocked,
  // W waiting, R running, D done, F failed.
  char StateCode = '?';
  bool Finished = false;  // listed in the done queue
  std::string Number;     // the dial string as given
  std::string Recipient;  // TOUSER
  std::string Company;    // TOCOMPANY
  std::string Location;   // TOLOCATION
  std::string Owner;      // the user who submitted it
  std::string Tag;        // USRKEY (JOBINFO)
  int PagesSent = 0, PagesTotal = 0;
  int Dials = 0, MaxDials = 0;
  int Tries = 0, MaxTries = 0;
  std::int64_t SendTime = 0;  // seconds since 1970 UTC; 0 for "now"
  std::string Status;         // the server's last status text
};
// "waiting", "sending", "done", "failed", ... for a state letter.
std::string StateName(char stateCode);

// What became of a job, as the server's job file (sendq or doneq) and the session log of its
// last call tell it (Client::Outcome).
struct JobOutcome {
  std::string Id;          // the server's job id
  bool Finished = false;   // done or failed: in the done queue
  bool Sent = false;       // done: every page was sent
  std::string Number;      // the dial string as given
  std::string Owner;       // the user who submitted it
  std::string Sender;      // who sent it (FROMUSER), else the owner
  std::string Receiver;    // the receiver's identity (CSI) of the last call; empty when none
  int PagesSent = 0;       // pages sent (and confirmed by the receiver)
  int PagesTotal = 0;      // pages to send; 0 before the server has imaged the documents
  int Dials = 0;           // calls made
  int Tries = 0;           // tries to send, as the server counts them
  std::string Status;      // the server's reason for the last failure; empty when none
  std::string SignalRate;  // of the last call, as the server gives it ("14400 bit/s")
  std::string DataFormat;  // of the last call ("2-D MMR")
  std::string CommId;      // the last call's communication id; empty when it made none
  // When the job was last changed (for a finished job: when it ended), seconds since 1970 UTC.
  std::int64_t LastChange = 0;
  // When the last call began and how long it took (from its session log, SESSION BEGIN to
  // SESSION END); CallStart is 0 when the log is missing or unreadable, and CallSeconds then 0.
  std::int64_t CallStart = 0;
  double CallSeconds = 0;
  bool Connected = false;  // the last call reached a fax machine (its CSI came)
  // A document of the job as the server names it.
  struct StoredDocument {
    std::string Format;  // "PS", "PDF", "TIFF", "PCL" or "DATA"
    std::string File;    // its name on the server ("docq/doc1.ps"), as FetchDocument takes it
  };
  std::vector<StoredDocument> Documents;  // the job's documents, cover first
};

// A fax the server received (RCVFMT, LIST recvq).
struct ReceivedFax {
  std::string File;    // its name in recvq, as Fetch takes it
  std::string Sender;  // the sender's identity (TSI)
  int Pages = 0;       // pages received
  // When it arrived, as the server shows it (HH:MM today, else a date); its full date and time
  // (yyyy/mm/dd hh.mm.ss) where the server leaves that empty, as it does for a fax of the current
  // second.
  std::string Received;
  std::int64_t ReceivedTime = 0;  // when it arrived, seconds since 1970 UTC
  std::string Resolution;         // as the server gives it (lines/inch)
  std::string Owner;              // the user the server files it under
  std::uint64_t Size = 0;         // bytes
  bool Receiving = false;         // still arriving
  std::string Error;              // the receive's error, empty when none
};

// One logged-in connection to a server; requests are made one after the other.
class Client {
 public:
  // Connects, reads the greeting, logs in (USER, PASS when asked), tells the server that times
  // are UTC (TZONE GMT) and that transfers are binary. HylafaxError when any of it fails.
  Client(const ServerAddress& server, const Login& login, const ClientOptions& options = {});
  ~Client();  // closes the connection; never throws
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ServerAddress& Server() const;  // the server connected to

  // Uploads a document (FORM, a data connection, STOT) and returns the server's handle for it.
  std::string Upload(const Document& document);
  // JNEW, the parameters (DIALSTRING first), the cover and documents, JSUBM; returns the
  // server's job id, which is digits (at most nine) and new to this connection. When a step after
  // JNEW is refused or fails, JobError names the job and says whether the server may keep it
  // (remove it with Remove once the session has ended); a job never submitted is left to end with
  // the session. HylaFAX 6.0.7 refuses a job made in the first milliseconds of a second now and
  // then, ServerReply() "504 Cannot submit job N; null or missing DIALSTRING parameter."; a
  // caller may try it again.
  std::string Submit(const JobSubmission& job);
  // Removes a job of ours from the server (JKILL, then JDELE), leaving no trace; false when the
  // server holds no such job. Refused (a HylafaxError) when the job stays: the scheduler would
  // not let it go.
  bool Remove(const std::string& jobId);

  // The jobs of the send queue, then those of the done queue.
  std::vector<JobStatus> ListJobs();
  // The jobs whose tag (USRKEY) is tag, in either queue.
  std::vector<JobStatus> FindJobsByTag(const std::string& tag);
  // Every parameter of one job as the server keeps it (JOB, JPARM).
  std::vector<Parameter> JobParameters(const std::string& jobId);
  // What became of one job (RETR of its job file in the done queue, else the send queue, and of
  // its last call's session log, log/cCOMMID). Refused with the server's words for a job it does
  // not hold or will not show.
  JobOutcome Outcome(const std::string& jobId);
  // One of a job's documents as Outcome names it (docq/...), byte for byte; refused for any
  // other name, and with the server's words where it no longer holds the document.
  std::string FetchDocument(const std::string& file);
  // Kills a waiting job (JKILL): it ends in the done queue. Refused with the server's words for
  // a job that is not ours or is done already.
  void Cancel(const std::string& jobId);
  // Changes parameters of a queued job of ours: suspends it (JSUSP), sets each (JPARM, quoted as
  // Submit quotes them) and submits it again (JSUBM). Names and values are checked before the job
  // is touched; a parameter the server refuses is reported with its words after the job has been
  // submitted again, so that a refusal never leaves it suspended.
  void Alter(const std::string& jobId, const std::vector<Parameter>& parameters);

  // The faxes in the receive queue.
  std::vector<ReceivedFax> ListReceived();
  // One received fax's file (RETR recvq/FILE), byte for byte.
  std::string Fetch(const std::string& file);

  // Administrative privileges for this connection (ADMIN); the password is never shown.
  void Admin(const std::string& password);
  // Has a modem answer a call now (ANSWER); needs Admin first.
  void Answer(const std::string& modem);
  // QUIT; the destructor closes without it.
  void Quit();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace hylafax
