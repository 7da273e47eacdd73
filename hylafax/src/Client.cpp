#include <hylafax/Client.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "Socket.h"

namespace hylafax {
namespace {

using Kind = HylafaxError::Kind;

constexpr std::size_t kMaxLine = 64 * 1024;             // one reply line
constexpr std::size_t kMaxReplyLines = 10000;           // one multi-line reply
constexpr std::size_t kMaxReplyBytes = 1024 * 1024;     // one reply, all its lines
constexpr std::size_t kMaxJobIdDigits = 9;              // a job id JNEW gives
constexpr std::size_t kMaxListing = 256 * 1024 * 1024;  // one listing or received file
// A text that held this character would split into one field too many, which the field counts in
// ListJobs and ListReceived refuse.
constexpr char kSeparator = '\x1f';                     // between the fields of our listings

// Last() needs at least one line; Read stores the first line before it returns, so its replies
// have one. Callers mostly test Code / 100: 1 means that a transfer follows, 2 done, 5 refused.
struct Reply {
  int Code = 0;
  std::vector<std::string> Lines;  // each as received, code included
  const std::string& Last() const { return Lines.back(); }
  bool Positive() const { return Code >= 100 && Code < 400; }
};

// The text with its control characters (and DEL) written \xHH, as messages show a peer's bytes.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte != 0x7f) {
      shown += ch;
      continue;
    }
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xf];
  }
  return shown;
}

// NUL counts as a line end too. The length 3 is given because a plain literal would stop at that
// NUL.
bool HasLineEnd(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Empty text is no number, and neither is one with a sign or a space.
bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Skips leading spaces, which from_chars does not, and stops at the first character that is no
// digit: "  12 x" gives 12. Text without a number, or one too large for int, leaves 0; nothing is
// thrown.
int ToInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// As ToInt, but in 64 bits for times in seconds and for file sizes.
std::int64_t ToInt64(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// "a:b" as the server shows pages, dials and tries.
std::pair<int, int> ToPair(std::string_view text) {
  // "2:5" gives {2, 5}; a lone "2" gives {2, 0}.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return {ToInt(text), 0};
  return {ToInt(text.substr(0, colon)), ToInt(text.substr(colon + 1))};
}

std::string Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Keeps empty fields, so the count is always the separators plus one: "a,,b" gives three fields
// and an empty line gives one. The callers' checks of the field count rest on this.
std::vector<std::string> Split(std::string_view line, char separator) {
  std::vector<std::string> fields;
  for (;;) {
    const auto at = line.find(separator);
    fields.emplace_back(line.substr(0, at));
    if (at == std::string_view::npos) return fields;
    line.remove_prefix(at + 1);
  }
}

// Splits at LF, takes off a CR before it and drops empty lines. A last line without a line end
// still counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    // After a last line without LF this is one past the size, which ends the loop just as well.
    start = end + 1;
  }
  return lines;
}

}  // namespace

// An unlisted letter, '?' among them, becomes "unknown" instead of an error, so a listing with a
// new state can still be shown.
std::string StateName(char stateCode) {
  switch (stateCode) {
    case 'T':
      return "suspended";
    case 'P':
      return "pending";
    case 'S':
      return "sleeping";
    case 'B':
      return "blocked";
    case 'W':
      return "waiting";
    case 'R':
      return "sending";
    case 'D':
      return "done";
    case 'F':
      return "failed";
    default:
      return "unknown";
  }
}

struct Client::Connection {
  ServerAddress server;
  ClientOptions options;
  detail::Socket control;
  std::string buffer;            // received and not yet read
  bool passive = true;           // passive data connections still worth trying
  bool jobMade = false;          // the current job is no longer the default one
  bool lost = false;             // the control connection broke: nothing more is tried on it
  bool secretReply = false;      // the reply being read answers a request holding a secret
  std::set<std::string> jobIds;  // the jobs JNEW made on this connection

  std::string Where() const { return "HylaFAX server " + server.ToString(); }

  // The server's bytes in what and reply are shown with their control characters escaped.
  [[noreturn]] void Fail(Kind kind, const std::string& what, const std::string& reply = {}) {
    throw HylafaxError(kind, Where() + ": " + Printable(what), Printable(reply));
  }

  // Fail for a reply out of bounds or out of protocol: the connection is given up.
  [[noreturn]] void Abandon(Kind kind, const std::string& what, const std::string& reply = {}) {
    lost = true;
    control.Close();
    Fail(kind, what, reply);
  }

  // A socket failure: the message gains the server's name; the connection is given up.
  [[noreturn]] void Lost(const HylafaxError& error, const std::string& doing) {
    // Set before the throw: later requests then stop in Send, and Submit knows that it cannot
    // remove its job any more.
    lost = true;
    control.Close();
    throw HylafaxError(error.ErrorKind(), Where() + ": " + doing + ": " + error.what());
  }

  void Trace(const std::string& line) const {
    if (!options.Trace) return;
    // A reply to a secret may echo it: only its code is shown.
    options.Trace(secretReply ? line.substr(0, 6) + " (the rest of the reply, not shown)" : line);
  }

  // line goes to the server, shown to the trace and the messages. They differ where line holds a
  // password.
  void Send(const std::string& line, const std::string& shown) {
    if (lost || !control.IsOpen()) Fail(Kind::Broken, "the connection was lost before " + shown);
    // A line end inside a value would make the server read one request as two and put all later
    // replies out of step.
    if (HasLineEnd(line)) Fail(Kind::Refused, "a line end in the request " + shown);
    Trace("-> " + shown);
    try {
      control.SendAll(line + "\r\n", options.Timeout);
    } catch (const HylafaxError& error) {
      Lost(error, "sending " + shown);
    }
  }

  // One line of a reply that must be whole by the deadline.
  std::string ReadLine(const std::string& doing, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const auto end = buffer.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (buffer.size() > kMaxLine)
        Abandon(Kind::Broken, "a reply line longer than " + std::to_string(kMaxLine) +
                                  " bytes, awaiting " + doing);
      // What is left of the time for the whole reply; a read past it times out at once.
      const auto left = std::max(std::chrono::milliseconds(0),
                                 std::chrono::duration_cast<std::chrono::milliseconds>(
                                     deadline - std::chrono::steady_clock::now()));
      char chunk[4096];
      std::size_t got = 0;
      try {
        got = control.Receive(chunk, sizeof chunk, left);
      } catch (const HylafaxError& error) {
        if (error.ErrorKind() == Kind::Timeout)
          Abandon(Kind::Timeout, "no whole reply to " + doing + " within " +
                                     std::to_string(options.Timeout.count()) + " ms");
        Lost(error, "awaiting the reply to " + doing);
      }
      if (got == 0)
        Abandon(Kind::Broken, "the server closed the connection, awaiting the reply to " + doing);
      buffer.append(chunk, got);
    }
  }

  // Three digits, alone or followed by a space or '-': "220", "200 OK" and "217-Job" start a
  // reply, "2000 x" does not.
  static bool StartsReply(const std::string& line) {
    return line.size() >= 3 && IsNumber(std::string_view(line).substr(0, 3)) &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
  }

  // A whole reply, within the time allowed and the bounds of its lines and bytes.
  Reply Read(const std::string& doing) {
    const auto deadline = std::chrono::steady_clock::now() + options.Timeout;
    Reply reply;
    std::string line = ReadLine(doing, deadline);
    Trace("<- " + Printable(line));
    if (!StartsReply(line)) Abandon(Kind::Broken, "not a reply to " + doing + ": " + line, line);
    reply.Code = ToInt(std::string_view(line).substr(0, 3));
    const bool more = line.size() > 3 && line[3] == '-';
    const std::string code = line.substr(0, 3);
    std::size_t bytes = line.size();
    reply.Lines.push_back(std::move(line));
    while (more) {
      if (reply.Lines.size() >= kMaxReplyLines)
        Abandon(Kind::Broken,
                "a reply of more than " + std::to_string(kMaxReplyLines) + " lines to " + doing);
      line = ReadLine(doing, deadline);
      Trace("<- " + Printable(line));
      bytes += line.size();
      if (bytes > kMaxReplyBytes)
        Abandon(Kind::Broken,
                "a reply of more than " + std::to_string(kMaxReplyBytes) + " bytes to " + doing);
      const bool last = line.size() >= 4 && line.compare(0, 3, code) == 0 && line[3] == ' ';
      const bool lastBare = line.size() == 3 && line == code;
      reply.Lines.push_back(std::move(line));
      if (last || lastBare) break;
    }
    return reply;
  }

  // A request that holds a secret (PASS, ADMIN) and its reply, which is never quoted: a server
  // may echo the secret in it (hfaxd does, for one it cannot parse). A failure to read it is
  // told by its kind alone; `whose` says whose secret it was.
  Reply SecretCommand(const std::string& line, const std::string& shown, const std::string& whose) {
    Send(line, shown);
    secretReply = true;
    try {
      Reply reply = Read(shown);
      secretReply = false;
      return reply;
    } catch (const HylafaxError& error) {
      secretReply = false;
      const char* what = error.ErrorKind() == Kind::Timeout ? "no reply in time"
                         : error.ErrorKind() == Kind::Broken
                             ? "the connection broke or the reply was out of protocol"
                             : "the reply could not be read";
      throw HylafaxError(error.ErrorKind(),
                         Where() + ": awaiting the reply to " + whose + ": " + what);
    }
  }

  Reply Command(const std::string& line) { return Command(line, line); }
  Reply Command(const std::string& line, const std::string& shown) {
    Send(line, shown);
    return Read(shown);
  }

  // The request must be answered with a code of the class expected (2 for 2xx).
  Reply Expect(const std::string& line, int expectedClass, Kind refusal = Kind::Refused) {
    // The message on a refusal repeats the line as sent, so requests that hold a password go
    // through Command with a masked text instead.
    Reply reply = Command(line);
    if (reply.Code / 100 != expectedClass)
      Fail(refusal, "refused " + line + ": " + reply.Last(), reply.Last());
    return reply;
  }

  // The address the server's data connections must come from and go to.
  std::string PeerAddress() {
    // Asked of the socket and not taken from server.Host, which may be a name with several
    // addresses.
    try {
      return control.Peer().Address;
    } catch (const HylafaxError& error) {
      Lost(error, "reading the server's address");
    }
  }

  // A data connection ready for the request that uses it: connected already (passive) or
  // listening (active; accepted after the request's preliminary reply).
  struct Data {
    // Both sockets close when the Data goes out of scope, so a refused request leaves no data
    // connection open.
    detail::Socket socket;
    detail::Socket listener;
  };

  // Asks with EPSV, then with PASV. Empty only when both are refused with 5xx, which sends
  // OpenData to the active way; any other unusable answer throws.
  std::optional<std::uint16_t> PassivePort() {
    Reply reply = Command("EPSV");
    if (reply.Code == 229) {
      const auto& text = reply.Last();
      const auto open = text.find("(|||");
      if (open != std::string::npos) {
        const auto close = text.find('|', open + 4);
        // For "(|||50000|)" the port starts 4 characters after the parenthesis and ends at the
        // next '|'. If that '|' is missing, the count runs to the end of the text and the test
        // below drops the result.
        const int port = ToInt(std::string_view(text).substr(open + 4, close - open - 4));
        if (close != std::string::npos && port > 0 && port < 65536)
          return static_cast<std::uint16_t>(port);
      }
      Fail(Kind::Broken, "an EPSV reply without a port: " + text, text);
    }
    if (reply.Code / 100 != 5) Fail(Kind::Broken, "EPSV answered " + reply.Last(), reply.Last());
    reply = Command("PASV");
    if (reply.Code == 227) {
      // The address given is ignored: data goes only to the server we are talking to.
      const auto& text = reply.Last();
      const auto open = text.find('(');
      const auto close = text.find(')', open);
      if (open != std::string::npos && close != std::string::npos) {
        const auto numbers = Split(std::string_view(text).substr(open + 1, close - open - 1), ',');
        if (numbers.size() == 6) {
          // The last two of the six numbers are the port's high and low byte: "195,80" gives 195 *
          // 256 + 80 = 50000.
          const int port = ToInt(numbers[4]) * 256 + ToInt(numbers[5]);
          if (port > 0 && port < 65536) return static_cast<std::uint16_t>(port);
        }
      }
      Fail(Kind::Broken, "a PASV reply without a port: " + text, text);
    }
    if (reply.Code / 100 != 5) Fail(Kind::Broken, "PASV answered " + reply.Last(), reply.Last());
    return std::nullopt;
  }

  // Has to come before the request that transfers, because the server must know by then which port
  // to use.
  Data OpenData() {
    Data data;
    if (passive) {
      if (const auto port = PassivePort()) {
        try {
          data.socket = detail::Socket::Connect(PeerAddress(), *port, options.Timeout);
          return data;
        } catch (const HylafaxError&) {
          // Falls back to an active connection below.
        }
      }
      // Holds for the rest of the connection: after one failure later transfers go straight to the
      // active way and do not wait for another timeout.
      passive = false;
    }
    detail::Endpoint local;
    try {
      // Listens on the address that the control connection already uses, as the server is known to
      // reach us there. The port is read back afterwards because Listen lets the system choose it.
      local = control.Local();
      data.listener = detail::Socket::Listen(local.Address);
      local.Port = data.listener.Local().Port;
    } catch (const HylafaxError& error) {
      Fail(error.ErrorKind(), std::string("preparing a data connection: ") + error.what());
    }
    // EPRT numbers the address families, 1 for IPv4 and 2 for IPv6, as in "EPRT
    // |1|ADDRESS|50000|".
    Reply reply = Command("EPRT |" + std::string(local.V6 ? "2" : "1") + "|" + local.Address + "|" +
                          std::to_string(local.Port) + "|");
    if (reply.Code / 100 == 2) return data;
    // PORT has room for four address numbers only, so there is no such second try for IPv6.
    if (!local.V6 && reply.Code / 100 == 5) {
      std::string port = local.Address;
      std::replace(port.begin(), port.end(), '.', ',');
      // Port 50000 is written as its two bytes, 195 and 80.
      port += "," + std::to_string(local.Port / 256) + "," + std::to_string(local.Port % 256);
      reply = Command("PORT " + port);
      if (reply.Code / 100 == 2) return data;
    }
    Fail(Kind::Refused, "refused a data connection: " + reply.Last(), reply.Last());
  }

  // After the request's preliminary reply: the server's connection to our listener.
  void AcceptData(Data& data) {
    // A passive connection has been open since OpenData, so there is nothing to accept.
    if (data.socket.IsOpen()) return;
    std::string from;
    try {
      data.socket = data.listener.Accept(options.Timeout);
      data.listener.Close();
      from = data.socket.Peer().Address;
    } catch (const HylafaxError& error) {
      Fail(error.ErrorKind(), std::string("the data connection: ") + error.what());
    }
    // Any host that can reach the listener could connect to it, so only the server's own address
    // is let through. Both texts come from Socket::Peer, so equal addresses compare equal.
    if (from != PeerAddress()) {
      data.socket.Close();
      Fail(Kind::Broken, "a data connection came from " + from + ", not from the server");
    }
  }

  // A request whose answer comes over a data connection (LIST, RETR).
  std::string Download(const std::string& request) {
    Data data = OpenData();
    Reply reply = Command(request);
    // A 2xx here claims success without any transfer, which breaks the protocol; other codes count
    // as a refusal.
    if (reply.Code / 100 != 1)
      Fail(reply.Code / 100 == 2 ? Kind::Broken : Kind::Refused,
           "refused " + request + ": " + reply.Last(), reply.Last());
    AcceptData(data);
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
      std::size_t got = 0;
      try {
        got = data.socket.Receive(chunk, sizeof chunk, options.Timeout);
      } catch (const HylafaxError& error) {
        Fail(error.ErrorKind(), "the data of " + request + ": " + error.what());
      }
      // The protocol sends no length beforehand: the end of the data is the server closing its
      // side.
      if (got == 0) break;
      // Tested before appending, so bytes never grows beyond the limit.
      if (bytes.size() + got > kMaxListing)
        Fail(Kind::Broken,
             "the data of " + request + " exceeds " + std::to_string(kMaxListing) + " bytes");
      bytes.append(chunk, got);
    }
    data.socket.Close();
    // The request's second reply. It tells whether the server sent everything, and left unread it
    // would pass for the answer to the next request.
    reply = Read(request);
    if (reply.Code / 100 != 2)
      Fail(Kind::Broken, "the transfer of " + request + " failed: " + reply.Last(), reply.Last());
    return bytes;
  }

  // JDELE: the job selected goes. While the scheduler moves a killed job to the done queue its
  // file is locked (and the current job falls back to the default one): tried again a while.
  void Delete(const std::string& jobId) {
    // Needs the job to be selected already, since JDELE names none. The deadline is looked at only
    // after a refusal, so there is at least one try.
    const auto deadline = std::chrono::steady_clock::now() + options.Timeout;
    for (;;) {
      Reply reply = Command("JDELE");
      if (reply.Code / 100 == 2) return;
      if (std::chrono::steady_clock::now() >= deadline)
        Fail(Kind::Refused, "cannot remove job " + jobId + ": " + reply.Last(), reply.Last());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Selects the job again before the next try, as JDELE would otherwise meet the default job.
      reply = Command("JOB " + jobId);
      // The job disappeared between the tries, which is the result wanted.
      if (reply.Code == 500 && reply.Last().find("does not exist") != std::string::npos) return;
      if (reply.Code / 100 != 2)
        Fail(Kind::Refused, "cannot remove job " + jobId + ": " + reply.Last(), reply.Last());
    }
  }

  // JOB id; the id is digits only.
  void SelectJob(const std::string& jobId, const std::string& doing) {
    // Also keeps out words that the server would take, such as DEFAULT, and anything that would
    // add to the request.
    if (!IsNumber(jobId)) Fail(Kind::Refused, "not a job id: \"" + jobId + "\"");
    Reply reply = Command("JOB " + jobId);
    // Set before the reply is judged, so that after a refusal too the next Submit first returns to
    // the default job.
    jobMade = true;
    if (reply.Code / 100 != 2)
      Fail(Kind::Refused, doing + " job " + jobId + ": " + reply.Last(), reply.Last());
  }
};

Client::Client(const ServerAddress& server, const Login& login, const ClientOptions& options)
    : connection_(std::make_unique<Connection>()) {
  Connection& c = *connection_;
  c.server = server;
  c.options = options;
  c.passive = options.Passive;
  if (HasLineEnd(login.User) || login.User.find(' ') != std::string::npos || login.User.empty())
    c.Fail(Kind::LoginRefused, "not a user name: \"" + login.User + "\"");
  if (login.Password && HasLineEnd(*login.Password))
    c.Fail(Kind::LoginRefused, "a line end in the password of " + login.User);
  try {
    c.control = detail::Socket::Connect(server.Host, server.Port, options.Timeout);
  } catch (const HylafaxError& error) {
    c.Fail(error.ErrorKind(), error.what());
  }
  Reply greeting = c.Read("the greeting");
  if (greeting.Code != 220)
    c.Fail(Kind::Unreachable, "no service: " + greeting.Last(), greeting.Last());
  Reply reply = c.Command("USER " + login.User);
  if (reply.Code == 331) {
    if (!login.Password)
      c.Fail(Kind::LoginRefused,
             "the server asks a password of " + login.User + " and none was given", reply.Last());
    reply =
        c.SecretCommand("PASS " + *login.Password, "PASS ****", "the password of " + login.User);
    if (reply.Code / 100 != 2)
      c.Fail(
          Kind::LoginRefused,
          "refused the password of " + login.User + " (reply " + std::to_string(reply.Code) + ")",
          std::to_string(reply.Code));
  }
  if (reply.Code / 100 != 2)
    c.Fail(Kind::LoginRefused, "refused the login of " + login.User + ": " + reply.Last(),
           reply.Last());
  c.Expect("TZONE GMT", 2);
  c.Expect("TYPE I", 2);
}

// Defined here because unique_ptr needs the complete Connection to delete it; the Socket inside
// closes itself.
Client::~Client() = default;

const ServerAddress& Client::Server() const { return connection_->server; }

// Announces the format, opens the data connection, asks to store, and sends the bytes after the
// preliminary reply. The handle returned is what JobSubmission takes as a document or cover.
std::string Client::Upload(const Document& document) {
  Connection& c = *connection_;
  const std::string form = std::string("FORM ") + FormName(document.Format);
  Reply reply = c.Command(form);
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "refused " + document.Name + " (" + form + "): " + reply.Last(),
           reply.Last());
  Connection::Data data = c.OpenData();
  reply = c.Command("STOT");
  if (reply.Code / 100 != 1)
    c.Fail(Kind::Refused, "refused " + document.Name + ": " + reply.Last(), reply.Last());
  c.AcceptData(data);
  std::string handle;
  // Takes the name after "FILE: " up to a space or ')': "150 FILE: docq/doc7.ps (Opening)" gives
  // "docq/doc7.ps". Full stops at the end belong to the sentence and are taken off. A line without
  // a name leaves handle as it was.
  const auto findHandle = [&](const std::string& line) {
    const auto at = line.find("FILE: ");
    if (at == std::string::npos) return;
    auto end = line.find_first_of(" )", at + 6);
    std::string name = line.substr(at + 6, end == std::string::npos ? end : end - at - 6);
    while (!name.empty() && (name.back() == '.' || name.back() == ')')) name.pop_back();
    if (!name.empty()) handle = name;
  };
  findHandle(reply.Last());
  try {
    data.socket.SendAll(document.Bytes, c.options.Timeout);
    // Closing our sending side is what marks the end of the document; without it the server would
    // keep reading and its reply would not come.
    data.socket.ShutdownSend();
  } catch (const HylafaxError& error) {
    c.Fail(error.ErrorKind(), "uploading " + document.Name + ": " + error.what());
  }
  // The server's reply comes once it has read everything we sent.
  reply = c.Read("the upload of " + document.Name);
  data.socket.Close();
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "refused " + document.Name + ": " + reply.Last(), reply.Last());
  // A name in the closing reply replaces the one from the preliminary reply; if it has none, the
  // earlier one stays.
  findHandle(reply.Last());
  if (handle.empty())
    c.Fail(Kind::Broken, "no file name for " + document.Name + " in: " + reply.Last(),
           reply.Last());
  return handle;
}

namespace {

// Minutes since 1970 of a "yyyymmddhhmm" UTC time (what follows is not read); nothing when the
// text does not start with one.
std::optional<std::int64_t> UtcMinutes(std::string_view text) {
  if (text.size() < 12 ||
      !std::all_of(text.begin(), text.begin() + 12, [](char ch) { return ch >= '0' && ch <= '9'; }))
    return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  // Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 1440 + number(8, 2) * 60 + number(10, 2);
}

std::string UtcText(std::int64_t minutes) {
  const std::int64_t z = minutes / 1440 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld%02lld%02lld%02lld%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<long long>(minutes % 1440 / 60), static_cast<long long>(minutes % 60));
  return text;
}

// What the server says it took of a SENDTIME ("213 SENDTIME set to 20270330120000.").
std::optional<std::int64_t> SendTimeTaken(const std::string& reply) {
  const std::size_t at = reply.find(" set to ");
  if (at == std::string::npos) return std::nullopt;
  return UtcMinutes(std::string_view(reply).substr(at + 8));
}

// A value as JPARM takes it, in double quotes; nullopt for one that holds a line end.
std::optional<std::string> QuotedValue(const std::string& value) {
  if (HasLineEnd(value)) return std::nullopt;
  std::string text = "\"";
  for (const char ch : value) {
    if (ch == '"' || ch == '\\') text += '\\';
    text += ch;
  }
  return text + "\"";
}

// A parameter's name: letters and digits only.
bool IsParameterName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
  });
}

}  // namespace

std::string Client::Submit(const JobSubmission& job) {
  Connection& c = *connection_;
  // Everything is checked before the job is made, so a refused value leaves nothing behind.
  std::vector<std::string> requests;
  const auto quoted = [&](const std::string& name, const std::string& value) {
    const auto text = QuotedValue(value);
    if (!text)
      c.Fail(Kind::Refused, "a line end in the value of " + name + " (refused before sending)");
    return *text;
  };
  // DIALSTRING first. Now and then the server forgets the parameters of a job being made (seen
  // with 6.0.7, and by its own sendfax: about one job in a few hundred, often several in a row, is
  // refused at JSUBM with "null or missing DIALSTRING parameter"); sent first, a lost DIALSTRING
  // shows every such loss, which is never silent.
  std::vector<Parameter> parameters = job.Parameters;
  std::stable_partition(parameters.begin(), parameters.end(),
                        [](const Parameter& parameter) { return parameter.Name == "DIALSTRING"; });
  for (const auto& parameter : parameters) {
    if (!IsParameterName(parameter.Name))
      c.Fail(Kind::Refused, "not a job parameter's name: \"" + parameter.Name + "\"");
    requests.push_back("JPARM " + parameter.Name + " " + quoted(parameter.Name, parameter.Value));
  }
  if (job.Cover) requests.push_back("JPARM COVER " + quoted("COVER", *job.Cover));
  for (const auto& document : job.Documents)
    requests.push_back("JPARM DOCUMENT " + quoted("DOCUMENT", document));

  if (c.jobMade) c.Expect("JOB DEFAULT", 2);
  Reply reply = c.Command("JNEW");
  if (reply.Code / 100 != 2) c.Fail(Kind::Refused, "refused JNEW: " + reply.Last(), reply.Last());
  c.jobMade = true;
  // The id: digits, a few of them, one the connection has not been given before.
  std::string jobId;
  if (const auto at = reply.Last().find("jobid: "); at != std::string::npos) {
    auto end = at + 7;
    while (end < reply.Last().size() && reply.Last()[end] >= '0' && reply.Last()[end] <= '9') ++end;
    jobId = reply.Last().substr(at + 7, end - at - 7);
  }
  if (jobId.empty() || jobId.size() > kMaxJobIdDigits)
    c.Abandon(
        Kind::Broken,
        "no job id of at most " + std::to_string(kMaxJobIdDigits) + " digits in: " + reply.Last(),
        reply.Last());
  if (!c.jobIds.insert(jobId).second)
    c.Abandon(Kind::Broken, "JNEW gave job id " + jobId + " a second time", reply.Last());
  bool submitting = false;
  try {
    for (const auto& request : requests) {
      const Reply taken = c.Expect(request, 2);
      // hfaxd (6.0.7) told GMT times converts a SENDTIME with its zone's offset of today, not of
      // the day to send: across a change of daylight saving time the job would go an hour off.
      // Its reply says what it took; a time taken otherwise is set again, corrected by as much.
      constexpr std::string_view kSendTime = "JPARM SENDTIME \"";
      if (!request.starts_with(kSendTime)) continue;
      const auto asked = UtcMinutes(std::string_view(request).substr(kSendTime.size()));
      const auto took = SendTimeTaken(taken.Last());
      if (!asked || !took || *took == *asked) continue;
      const std::string again = UtcText(*asked + (*asked - *took));
      const auto retook = SendTimeTaken(c.Expect("JPARM SENDTIME \"" + again + "\"", 2).Last());
      if (!retook || *retook != *asked)
        c.Fail(Kind::Refused, "the server does not take the time to send " +
                                  request.substr(kSendTime.size(), 12) +
                                  " as given: " + taken.Last());
    }
    submitting = true;
    c.Expect("JSUBM", 2);
  } catch (const HylafaxError& error) {
    // A job never submitted is left alone: it ends with the session, and deleting it has the
    // server drop the next job it accepts on this connection at QUIT (seen with 6.0.7). A job
    // whose JSUBM went out may be queued unless the server refused it for good (5xx): its
    // answer was lost, or the scheduler could not be told (460).
    const bool refusedForGood = error.ErrorKind() == Kind::Refused &&
                                !error.ServerReply().empty() && error.ServerReply()[0] == '5';
    const bool mayBeQueued = submitting && !refusedForGood;
    throw JobError(HylafaxError(error.ErrorKind(),
                                std::string(error.what()) + " (job " + jobId +
                                    (mayBeQueued ? " may be queued)" : " not submitted)"),
                                error.ServerReply()),
                   jobId, mayBeQueued);
  }
  return jobId;
}

bool Client::Remove(const std::string& jobId) {
  Connection& c = *connection_;
  if (!IsNumber(jobId)) c.Fail(Kind::Refused, "not a job id: \"" + jobId + "\"");
  Reply reply = c.Command("JOB " + jobId);
  c.jobMade = true;
  if (reply.Code == 500 && reply.Last().find("does not exist") != std::string::npos) return false;
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "cannot remove job " + jobId + ": " + reply.Last(), reply.Last());
  // A job done already refuses the kill and is deleted all the same. A kill the scheduler
  // cannot take (4xx: it is down) leaves the job queued.
  reply = c.Command("JKILL");
  if (reply.Code / 100 == 4)
    c.Fail(Kind::Refused, "cannot remove job " + jobId + ": " + reply.Last(), reply.Last());
  c.Delete(jobId);
  return true;
}

std::vector<JobStatus> Client::ListJobs() {
  Connection& c = *connection_;
  // The free texts last but one and last: they hold anything but a line end.
  const std::string fields[] = {"%j", "%a", "%o", "%P", "%D", "%T", "%Z",
                                "%e", "%R", "%C", "%L", "%J", "%s"};
  // Joins the fields with the separator, without one in front of the first. Their order must match
  // the indexes used below.
  std::string format;
  for (const auto& field : fields)
    format += (format.empty() ? "" : std::string(1, kSeparator)) + field;
  c.Expect("JOBFMT \"" + format + "\"", 2);
  std::vector<JobStatus> jobs;
  // The queues are listed one after the other, so a job that finishes in between can turn up
  // twice.
  for (const char* queue : {"sendq", "doneq"}) {
    for (const auto& line : Lines(c.Download(std::string("LIST ") + queue))) {
      const auto values = Split(line, kSeparator);
      // Too few or too many fields would put values into the wrong members, so one odd line fails
      // the whole listing.
      if (values.size() != std::size(fields))
        c.Fail(Kind::Broken,
               std::string("a line of LIST ") + queue + " not in our format: " + line);
      JobStatus job;
      job.Id = Trim(values[0]);
      job.StateCode = values[1].empty() ? '?' : values[1][0];
      job.Finished = std::string_view(queue) == "doneq";
      job.Owner = Trim(values[2]);
      std::tie(job.PagesSent, job.PagesTotal) = ToPair(values[3]);
      std::tie(job.Dials, job.MaxDials) = ToPair(values[4]);
      std::tie(job.Tries, job.MaxTries) = ToPair(values[5]);
      job.SendTime = ToInt64(values[6]);
      // The free texts are kept as they come, spaces included, so Tag can be compared exactly with
      // the tag that was set.
      job.Number = values[7];
      job.Recipient = values[8];
      job.Company = values[9];
      job.Location = values[10];
      job.Tag = values[11];
      job.Status = values[12];
      jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

// Fetches both queues in full and filters here, so each call costs two listings. The tag must
// match exactly; an empty one finds the jobs without a tag.
std::vector<JobStatus> Client::FindJobsByTag(const std::string& tag) {
  auto jobs = ListJobs();
  std::erase_if(jobs, [&](const JobStatus& job) { return job.Tag != tag; });
  return jobs;
}

// Leaves the job selected on the server, which makes the next Submit send JOB DEFAULT first.
std::vector<Parameter> Client::JobParameters(const std::string& jobId) {
  Connection& c = *connection_;
  c.SelectJob(jobId, "cannot read");
  Reply reply = c.Command("JPARM");
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "cannot read job " + jobId + ": " + reply.Last(), reply.Last());
  std::vector<Parameter> parameters;
  // 217-Job state: ..., then "    NAME: value" lines, then 217 End of ...
  for (std::size_t i = 1; i + 1 < reply.Lines.size(); ++i) {
    std::string_view line = reply.Lines[i];
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // Splits at the first colon and takes off one space, so further colons stay in the value: "
    // NOTE: a:b" gives NOTE and "a:b". Lines without a colon are passed over.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    parameters.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return parameters;
}

// Only kills: a refusal is an error here, and nothing is deleted afterwards.
void Client::Cancel(const std::string& jobId) {
  Connection& c = *connection_;
  c.SelectJob(jobId, "cannot cancel");
  Reply reply = c.Command("JKILL");
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "cannot cancel job " + jobId + ": " + reply.Last(), reply.Last());
}

void Client::Alter(const std::string& jobId, const std::vector<Parameter>& parameters) {
  Connection& c = *connection_;
  std::vector<std::string> requests;
  for (const auto& parameter : parameters) {
    if (!IsParameterName(parameter.Name))
      c.Fail(Kind::Refused, "not a job parameter's name: \"" + parameter.Name + "\"");
    const auto value = QuotedValue(parameter.Value);
    if (!value)
      c.Fail(Kind::Refused,
             "a line end in the value of " + parameter.Name + " (refused before sending)");
    requests.push_back("JPARM " + parameter.Name + " " + *value);
  }
  c.SelectJob(jobId, "cannot alter");
  Reply reply = c.Command("JSUSP");
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "cannot alter job " + jobId + ": " + reply.Last(), reply.Last());
  std::optional<Reply> refused;
  // hfaxd reads a job file anew only when its time of change (in seconds) has moved: a job the
  // scheduler changed in the second it suspends it stays unsuspended in hfaxd's eyes, and each
  // parameter is refused with "Suspend the job with JSUSP first" (seen with 6.0.7, and with
  // faxalter). Suspended again once a second has passed, the scheduler writes the file anew.
  const auto deadline = std::chrono::steady_clock::now() + c.options.Timeout;
  for (const auto& request : requests) {
    reply = c.Command(request);
    while (reply.Code == 503 && reply.Last().find("JSUSP") != std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      c.SelectJob(jobId, "cannot alter");
      c.Command("JSUSP");
      c.SelectJob(jobId, "cannot alter");
      reply = c.Command(request);
    }
    // A time to send taken with today's offset of the server's zone is set again, as in Submit.
    constexpr std::string_view kSendTime = "JPARM SENDTIME \"";
    if (reply.Code / 100 == 2 && request.starts_with(kSendTime)) {
      const auto asked = UtcMinutes(std::string_view(request).substr(kSendTime.size()));
      const auto took = SendTimeTaken(reply.Last());
      if (asked && took && *took != *asked)
        reply = c.Command("JPARM SENDTIME \"" + UtcText(*asked + (*asked - *took)) + "\"");
    }
    if (reply.Code / 100 != 2) {
      refused = reply;
      break;
    }
  }
  reply = c.Command("JSUBM");
  if (refused)
    c.Fail(Kind::Refused,
           "cannot alter job " + jobId + ": " + refused->Last() +
               (reply.Code / 100 == 2 ? "" : " (and it stays suspended: " + reply.Last() + ")"),
           refused->Last());
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused,
           "job " + jobId + " altered but suspended, not submitted again: " + reply.Last(),
           reply.Last());
}

std::vector<ReceivedFax> Client::ListReceived() {
  Connection& c = *connection_;
  // Not %q: it stops the server's listing (seen with 6.0.7).
  const std::string fields[] = {"%f", "%p", "%r", "%o", "%n", "%z", "%s", "%e", "%t", "%Y", "%Z"};
  std::string format;
  for (const auto& field : fields)
    format += (format.empty() ? "" : std::string(1, kSeparator)) + field;
  c.Expect("RCVFMT \"" + format + "\"", 2);
  std::vector<ReceivedFax> faxes;
  for (const auto& line : Lines(c.Download("LIST recvq"))) {
    const auto values = Split(line, kSeparator);
    if (values.size() != std::size(fields))
      c.Fail(Kind::Broken, "a line of LIST recvq not in our format: " + line);
    ReceivedFax fax;
    fax.File = Trim(values[0]);
    fax.Pages = ToInt(values[1]);
    fax.Resolution = Trim(values[2]);
    fax.Owner = Trim(values[3]);
    fax.Size = static_cast<std::uint64_t>(ToInt64(values[4]));
    fax.Receiving = Trim(values[5]) == "*";
    fax.Sender = Trim(values[6]);
    fax.Error = Trim(values[7]);
    fax.Received = Trim(values[8]);
    if (fax.Received.empty()) fax.Received = Trim(values[9]);
    fax.ReceivedTime = ToInt64(values[10]);
    faxes.push_back(std::move(fax));
  }
  return faxes;
}

std::string Client::Fetch(const std::string& file) {
  Connection& c = *connection_;
  // The name is appended to "recvq/", so separators and dot names, which could lead out of that
  // queue, are refused, as is a space, which would split the request.
  if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
      file == "." || file == ".." || HasLineEnd(file) || file.find(' ') != std::string::npos)
    c.Fail(Kind::Refused, "not the name of a received fax: \"" + file + "\"");
  return c.Download("RETR recvq/" + file);
}

namespace {

// The "key:value" lines of a job file (sendq(5)); a key given more than once keeps each value.
std::vector<std::pair<std::string, std::string>> JobFileEntries(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& line : Lines(text)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    entries.emplace_back(line.substr(0, colon), line.substr(colon + 1));
  }
  return entries;
}

// Seconds since midnight of a session log line ("Jan 05 02:41:29.80: [ 1546]: ..."); nothing
// for a line that starts otherwise.
std::optional<double> LogTimeOfDay(std::string_view line) {
  if (line.size() < 18 || line[6] != ' ' || line[9] != ':' || line[12] != ':') return std::nullopt;
  const auto digits = [&](std::size_t at) -> std::optional<int> {
    if (line[at] < '0' || line[at] > '9' || line[at + 1] < '0' || line[at + 1] > '9')
      return std::nullopt;
    return (line[at] - '0') * 10 + (line[at + 1] - '0');
  };
  const auto hours = digits(7), minutes = digits(10), seconds = digits(13);
  if (!hours || !minutes || !seconds) return std::nullopt;
  double fraction = 0;
  if (line[15] == '.' && line[16] >= '0' && line[16] <= '9' && line[17] >= '0' && line[17] <= '9')
    fraction = ((line[16] - '0') * 10 + (line[17] - '0')) / 100.0;
  return *hours * 3600.0 + *minutes * 60.0 + *seconds + fraction;
}

// How long the call of a session log took and whether it reached a fax machine. The log's times
// are of the day, in the server's zone, without a date: only their difference is used (a call
// across midnight included).
struct CallTimes {
  std::optional<double> Seconds;
  bool Connected = false;
  std::string Receiver;
};

CallTimes ReadSessionLog(const std::string& log) {
  CallTimes call;
  std::optional<double> begin, end;
  for (const auto& line : Lines(log)) {
    const auto at = line.find("]: ");
    if (at == std::string::npos) continue;
    const std::string_view what = std::string_view(line).substr(at + 3);
    if (what.starts_with("SESSION BEGIN")) begin = LogTimeOfDay(line);
    if (what.starts_with("SESSION END")) end = LogTimeOfDay(line);
    if (what.starts_with("REMOTE CSI \"") && what.size() > 13) {
      call.Connected = true;
      call.Receiver = Trim(what.substr(12, what.rfind('"') - 12));
    }
  }
  if (begin && end) call.Seconds = *end >= *begin ? *end - *begin : *end + 86400 - *begin;
  return call;
}

bool IsCommId(std::string_view text) {
  return !text.empty() && text.size() <= 16 && IsNumber(text);
}

}  // namespace

JobOutcome Client::Outcome(const std::string& jobId) {
  Connection& c = *connection_;
  if (!IsNumber(jobId) || jobId.size() > kMaxJobIdDigits)
    c.Fail(Kind::Refused, "not a job id: \"" + jobId + "\"");
  JobOutcome outcome;
  outcome.Id = jobId;
  std::string file;
  try {
    file = c.Download("RETR doneq/q" + jobId);
    outcome.Finished = true;
  } catch (const HylafaxError& error) {
    if (error.ErrorKind() != Kind::Refused || c.lost) throw;
    try {
      file = c.Download("RETR sendq/q" + jobId);
    } catch (const HylafaxError& again) {
      if (again.ErrorKind() != Kind::Refused || c.lost) throw;
      c.Fail(Kind::Refused, "no job " + jobId + " to read: " + again.ServerReply(),
             again.ServerReply());
    }
  }
  std::string fromUser;
  for (const auto& [key, value] : JobFileEntries(file)) {
    if (key == "state") {
      const int state = ToInt(value);
      outcome.Sent = state == 7;
      outcome.Finished = outcome.Finished && (state == 7 || state == 8);
    } else if (key == "npages") {
      outcome.PagesSent = ToInt(value);
    } else if (key == "totpages") {
      outcome.PagesTotal = ToInt(value);
    } else if (key == "totdials") {
      outcome.Dials = ToInt(value);
    } else if (key == "tottries") {
      outcome.Tries = ToInt(value);
    } else if (key == "external") {
      outcome.Number = value;
    } else if (key == "owner") {
      outcome.Owner = value;
    } else if (key == "sender") {
      fromUser = value;
    } else if (key == "csi") {
      outcome.Receiver = Trim(value);
    } else if (key == "status") {
      outcome.Status = value;
    } else if (key == "signalrate") {
      outcome.SignalRate = value;
    } else if (key == "dataformat") {
      outcome.DataFormat = value;
    } else if (key == "commid") {
      outcome.CommId = value;
    } else if (key == "tts") {
      outcome.LastChange = ToInt64(value);
    } else {
      // Documents: "postscript:0::docq/doc1.ps", processed ones marked "!"; imaged pages (fax)
      // are the server's own and are left out.
      const std::string_view kind = std::string_view(key).substr(key.starts_with('!') ? 1 : 0);
      const char* format = kind == "postscript" ? "PS"
                           : kind == "pdf"      ? "PDF"
                           : kind == "tiff"     ? "TIFF"
                           : kind == "pcl"      ? "PCL"
                           : kind == "data"     ? "DATA"
                                                : nullptr;
      const auto name = value.rfind("::");
      if (format != nullptr && name != std::string::npos)
        outcome.Documents.push_back({format, value.substr(name + 2)});
    }
  }
  outcome.Sender = fromUser.empty() ? outcome.Owner : fromUser;
  if (outcome.Sent) outcome.Status.clear();
  if (IsCommId(outcome.CommId)) {
    try {
      const CallTimes call = ReadSessionLog(c.Download("RETR log/c" + outcome.CommId));
      outcome.Connected = call.Connected;
      if (outcome.Receiver.empty()) outcome.Receiver = call.Receiver;
      if (call.Seconds && outcome.Finished) {
        // A finished job's time is the end of its last call.
        outcome.CallSeconds = *call.Seconds;
        outcome.CallStart = outcome.LastChange - static_cast<std::int64_t>(*call.Seconds + 0.5);
      } else if (call.Seconds) {
        outcome.CallSeconds = *call.Seconds;
      }
    } catch (const HylafaxError& error) {
      // A log the server keeps to itself (or has removed) leaves the call's times unknown.
      if (error.ErrorKind() != Kind::Refused || c.lost) throw;
    }
  }
  return outcome;
}

std::string Client::FetchDocument(const std::string& file) {
  Connection& c = *connection_;
  const std::string_view name =
      std::string_view(file).substr(std::min<std::size_t>(5, file.size()));
  if (!file.starts_with("docq/") || name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos || name == "." || name == ".." ||
      HasLineEnd(file) || file.find(' ') != std::string::npos)
    c.Fail(Kind::Refused, "not the name of a job's document: \"" + file + "\"");
  return c.Download("RETR " + file);
}

void Client::Admin(const std::string& password) {
  Connection& c = *connection_;
  if (HasLineEnd(password)) c.Fail(Kind::LoginRefused, "a line end in the administrator password");
  Reply reply = c.SecretCommand("ADMIN " + password, "ADMIN ****", "the administrator password");
  if (reply.Code / 100 != 2)
    c.Fail(Kind::LoginRefused,
           "refused administrative privileges (reply " + std::to_string(reply.Code) + ")",
           std::to_string(reply.Code));
}

void Client::Answer(const std::string& modem) {
  Connection& c = *connection_;
  // The modem is sent as one word without quotes, hence no spaces.
  if (modem.empty() || HasLineEnd(modem) || modem.find(' ') != std::string::npos)
    c.Fail(Kind::Refused, "not a modem's name: \"" + modem + "\"");
  Reply reply = c.Command("ANSWER " + modem);
  if (reply.Code / 100 != 2)
    c.Fail(Kind::Refused, "cannot answer on " + modem + ": " + reply.Last(), reply.Last());
}

// Throws nothing when QUIT fails, since the connection is closed either way. A second call returns
// at once, and later requests stop in Send because the socket is no longer open.
void Client::Quit() {
  Connection& c = *connection_;
  if (c.lost || !c.control.IsOpen()) return;
  try {
    c.Command("QUIT");
  } catch (const HylafaxError&) {
  }
  c.control.Close();
}

}  // namespace hylafax
