// What went wrong between us and the fax server; the message names the server and what it said.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace hylafax
