// Winsock: non-blocking sockets and select() for every wait.
#include "../src/Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include <hylafax/HylafaxError.h>

namespace hylafax::detail {
namespace {

using Kind = HylafaxError::Kind;
using std::chrono::milliseconds;

// Joins the system's text for the code with the number in parentheses. FormatMessageA allocates
// the buffer, so it must be released with LocalFree once the text is copied. A code without system
// text gets a generic wording.
std::string ErrorText(int error) {
  char* text = nullptr;
  // Inserts are ignored because no arguments are passed for them.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length)
                                                      : "Winsock error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  // System messages usually end in a full stop and a line break; both go, so that the number
  // follows on the same line.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message + " (" + std::to_string(error) + ")";
}

[[noreturn]] void Fail(Kind kind, const std::string& what, int error) {
  throw HylafaxError(kind, what + ": " + ErrorText(error));
}

// Winsock stays started for the rest of the process once a socket is made.
void StartWinsock() {
  static std::once_flag once;
  static int started = -1;
  // call_once makes WSAStartup run a single time even when threads connect together; the others
  // wait until started is set. The result is kept, so a failed start is reported again on each
  // later call.
  std::call_once(once, [] {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data);
  });
  // WSAStartup returns its error code directly, so WSAGetLastError isn't asked.
  if (started != 0) Fail(Kind::Unreachable, "starting Winsock", started);
}

void MakeNonBlocking(SOCKET s) {
  u_long on = 1;
  if (ioctlsocket(s, FIONBIO, &on) != 0)
    Fail(Kind::Broken, "making a socket non-blocking", WSAGetLastError());
}

// Waits until s is readable (or writable); false when the time ran out. A failed connect shows
// in the exception set.
bool Wait(SOCKET s, bool write, milliseconds timeout) {
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  // Splits milliseconds into seconds and microseconds: 2500 ms gives 2 and 500000.
  timeval limit{static_cast<long>(timeout.count() / 1000),
                static_cast<long>((timeout.count() % 1000) * 1000)};
  // Winsock ignores the first argument. A failed connect doesn't make the socket writable, so
  // without the failed set it would look like a timeout; here it counts as ready, and Connect
  // finds the reason in SO_ERROR.
  const int count = select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
  if (count == SOCKET_ERROR) Fail(Kind::Broken, "waiting on a socket", WSAGetLastError());
  return count > 0;
}

// Any family but AF_INET6 is read as IPv4, and ntohs puts the port in host byte order.
Endpoint ToEndpoint(const sockaddr_storage& address) {
  Endpoint endpoint;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    endpoint.Port = ntohs(v6.sin6_port);
    endpoint.V6 = true;
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    endpoint.Port = ntohs(v4.sin_port);
  }
  endpoint.Address = text;
  return endpoint;
}

}  // namespace

Socket::~Socket() { Close(); }

// The source is left invalid, so only one of the two objects closes the socket.
Socket::Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // Closes the connection held so far, whose handle would otherwise be lost.
    Close();
    handle_ = other.handle_;
    other.handle_ = kInvalid;
  }
  return *this;
}

// Does nothing on an invalid handle, so it can be called again, and the destructor can follow an
// explicit Close.
void Socket::Close() noexcept {
  if (handle_ != kInvalid) {
    closesocket(static_cast<SOCKET>(handle_));
    handle_ = kInvalid;
  }
}

// Takes the resolved addresses in turn, IPv4 or IPv6, until one connects. Each attempt gets the
// full timeout, so a host with several silent addresses takes that many times as long. If none
// connects, the exception carries the last failure's text.
Socket Socket::Connect(const std::string& host, std::uint16_t port, milliseconds timeout) {
  StartWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  // On Windows getaddrinfo returns Winsock error codes, so ErrorText can word them.
  if (resolved != 0)
    throw HylafaxError(Kind::Unreachable, "cannot resolve " + host + ": " + ErrorText(resolved));
  std::string lastError = "no address";
  Kind lastKind = Kind::Unreachable;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    const SOCKET s = ::socket(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
    if (s == INVALID_SOCKET) {
      lastError = ErrorText(WSAGetLastError());
      continue;
    }
    // From here the object owns s, and leaving the iteration by continue closes it.
    Socket socket(static_cast<Handle>(s));
    try {
      MakeNonBlocking(s);
    } catch (const HylafaxError& error) {
      lastError = error.what();
      continue;
    }
    if (::connect(s, entry->ai_addr, static_cast<int>(entry->ai_addrlen)) == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      // WSAEWOULDBLOCK means the connect is under way; any other error ends the attempt at this
      // address.
      if (error != WSAEWOULDBLOCK) {
        lastError = ErrorText(error);
        continue;
      }
      if (!Wait(s, true, timeout)) {
        lastKind = Kind::Timeout;
        lastError = "no answer within " + std::to_string(timeout.count()) + " ms";
        continue;
      }
      int soError = 0;
      int size = sizeof soError;
      // Wait also returns true for a failed connect, so the outcome is read here; zero means
      // connected.
      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
      if (soError != 0) {
        lastKind = Kind::Unreachable;
        lastError = ErrorText(soError);
        continue;
      }
    }
    const BOOL one = TRUE;
    // Sends small writes at once instead of holding them back to be merged.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    freeaddrinfo(found);
    return socket;
  }
  freeaddrinfo(found);
  throw HylafaxError(lastKind,
                     "cannot connect to port " + service + " of " + host + ": " + lastError);
}

// Accepts only a numeric IPv4 or IPv6 address. The zeroed storage leaves the port at 0, so bind
// has the system choose one, which Local can read afterwards.
Socket Socket::Listen(const std::string& address) {
  StartWinsock();
  sockaddr_storage storage{};
  int size = 0;
  auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
  if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    size = sizeof v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    size = sizeof v6;
  } else {
    throw HylafaxError(Kind::Broken, "not a numeric address to listen on: " + address);
  }
  const SOCKET s = ::socket(storage.ss_family, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) Fail(Kind::Broken, "opening a socket to listen on", WSAGetLastError());
  // Takes ownership before the calls that can throw, so that a failure closes s.
  Socket socket(static_cast<Handle>(s));
  MakeNonBlocking(s);
  if (::bind(s, reinterpret_cast<sockaddr*>(&storage), size) == SOCKET_ERROR)
    Fail(Kind::Broken, "binding to " + address, WSAGetLastError());
  if (::listen(s, 1) == SOCKET_ERROR)
    Fail(Kind::Broken, "listening on " + address, WSAGetLastError());
  return socket;
}

// Each pass waits up to the full timeout, so a retry after a failed accept starts the time afresh.
Socket Socket::Accept(milliseconds timeout) {
  const auto s = static_cast<SOCKET>(handle_);
  for (;;) {
    if (!Wait(s, false, timeout))
      throw HylafaxError(Kind::Timeout, "no data connection from the server within " +
                                            std::to_string(timeout.count()) + " ms");
    const SOCKET accepted = ::accept(s, nullptr, nullptr);
    if (accepted != INVALID_SOCKET) {
      Socket result(static_cast<Handle>(accepted));
      MakeNonBlocking(accepted);
      return result;
    }
    const int error = WSAGetLastError();
    // WSAECONNRESET means a caller hung up before it was accepted; the listener itself still
    // works. WSAEWOULDBLOCK means nothing was left to accept. Both go back to waiting.
    if (error != WSAEWOULDBLOCK && error != WSAECONNRESET)
      Fail(Kind::Broken, "accepting a data connection", error);
  }
}

// Sends until data is used up; empty data returns without a call. Waiting happens only after
// WSAEWOULDBLOCK, and the timeout limits each such wait, so a slow but moving transfer can last
// much longer.
void Socket::SendAll(std::string_view data, milliseconds timeout) {
  const auto s = static_cast<SOCKET>(handle_);
  while (!data.empty()) {
    // The cap of 1 MiB keeps the size within the int that send takes: 2.5 MiB needs at least three
    // sends.
    const int chunk = static_cast<int>(data.size() > (1u << 20) ? (1u << 20) : data.size());
    const int sent = ::send(s, data.data(), chunk, 0);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    const int error = WSAGetLastError();
    if (sent == SOCKET_ERROR && error == WSAEWOULDBLOCK) {
      if (!Wait(s, true, timeout))
        throw HylafaxError(Kind::Timeout, "the server took nothing for " +
                                              std::to_string(timeout.count()) + " ms");
      continue;
    }
    Fail(Kind::Broken, "sending", error);
  }
}

// Returns after the first successful recv, with at most 1 MiB even if size is larger. Data already
// there is returned without a wait; after a wait the loop reads again.
std::size_t Socket::Receive(char* buffer, std::size_t size, milliseconds timeout) {
  const auto s = static_cast<SOCKET>(handle_);
  const int chunk = static_cast<int>(size > (1u << 20) ? (1u << 20) : size);
  for (;;) {
    const int got = ::recv(s, buffer, chunk, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) Fail(Kind::Broken, "receiving", error);
    if (!Wait(s, false, timeout))
      throw HylafaxError(Kind::Timeout,
                         "no answer within " + std::to_string(timeout.count()) + " ms");
  }
}

// Ends the outgoing stream but keeps the handle open, so replies can still be received until
// Close.
void Socket::ShutdownSend() {
  if (::shutdown(static_cast<SOCKET>(handle_), SD_SEND) == SOCKET_ERROR)
    Fail(Kind::Broken, "ending the data", WSAGetLastError());
}

// After Listen this is how the chosen port becomes known.
Endpoint Socket::Local() const {
  sockaddr_storage address{};
  int size = sizeof address;
  if (getsockname(static_cast<SOCKET>(handle_), reinterpret_cast<sockaddr*>(&address), &size) ==
      SOCKET_ERROR)
    Fail(Kind::Broken, "reading our own address", WSAGetLastError());
  return ToEndpoint(address);
}

// Needs a connected socket; on a listener getpeername fails and this throws.
Endpoint Socket::Peer() const {
  sockaddr_storage address{};
  int size = sizeof address;
  if (getpeername(static_cast<SOCKET>(handle_), reinterpret_cast<sockaddr*>(&address), &size) ==
      SOCKET_ERROR)
    Fail(Kind::Broken, "reading the peer's address", WSAGetLastError());
  return ToEndpoint(address);
}

}  // namespace hylafax::detail
