// A client of a HylaFAX server's own protocol (hfaxd): log in, upload documents, make, submit
// and remove jobs. Plain sockets, no other program is run; every connect and read has a timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <hylafax/Document.h>
#include <hylafax/HylafaxError.h>

namespace hylafax {

struct ServerAddress {
  std::string Host;
  std::uint16_t Port = 4559;

  // "HOST" or "HOST:PORT" ("[::1]:PORT" for an IPv6 address); HylafaxError-free: throws
  // std::invalid_argument naming the text when it is not one.
  static ServerAddress Parse(const std::string& text);
  std::string ToString() const;  // "HOST:PORT"
};

struct Login {
  std::string User;
  std::optional<std::string> Password;  // sent only when the server asks for one
};

struct ClientOptions {
  std::chrono::milliseconds Timeout{std::chrono::seconds(30)};  // each connect and each read
  bool Passive = true;  // passive data connections first (EPSV, PASV), active as the fallback
};

// A job parameter as JPARM sets it; the client quotes the value.
struct Parameter {
  std::string Name;
  std::string Value;
};

struct JobSubmission {
  std::vector<Parameter> Parameters;   // in order
  std::optional<std::string> Cover;    // the server's handle of the cover page document
  std::vector<std::string> Documents;  // the server's handles, in order
};

class Client {
 public:
  // Connects, reads the greeting, logs in (USER, PASS when asked), tells the server that times
  // are UTC (TZONE GMT) and that transfers are binary. HylafaxError when any of it fails.
  Client(const ServerAddress& server, const Login& login, const ClientOptions& options = {});
  ~Client();  // closes the connection; never throws
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ServerAddress& Server() const;

  // Uploads a document (FORM, a data connection, STOT) and returns the server's handle for it.
  std::string Upload(const Document& document);
  // JNEW, the parameters, the cover and documents, JSUBM; returns the server's job id. When any
  // step is refused or fails, the job just made is removed (where the connection allows) and
  // HylafaxError is thrown.
  std::string Submit(const JobSubmission& job);
  // Removes a job of ours from the server (JKILL, then JDELE where needed).
  void Remove(const std::string& jobId);
  // QUIT; the destructor closes without it.
  void Quit();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace hylafax
