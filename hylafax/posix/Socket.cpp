// The sockets of POSIX systems: non-blocking descriptors and poll() for every wait.
#include "../src/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <hylafax/HylafaxError.h>

namespace hylafax::detail {
namespace {

using Kind = HylafaxError::Kind;
using std::chrono::milliseconds;

std::string ErrorText(int error) { return std::strerror(error); }

// Adds the system's words for error to what was being done, as in "binding to ADDRESS: Address
// already in use". It never returns, so callers go on as if the failed call had succeeded.
[[noreturn]] void Fail(Kind kind, const std::string& what, int error) {
  throw HylafaxError(kind, what + ": " + ErrorText(error));
}

// Every descriptor used here must pass through this: on a blocking one, connect, send or recv
// could wait past the timeout instead of coming back to Wait.
void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
    Fail(Kind::Broken, "making a socket non-blocking", errno);
  // Keeps a program that this process executes from inheriting the descriptor and holding the
  // connection open.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Waits until fd is ready for events; false when the time ran out.
bool Wait(int fd, short events, milliseconds timeout) {
  // The deadline is fixed once, so a signal that interrupts poll does not start the time afresh.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, events, 0};
    // Never passes a negative time, which would make poll wait for ever; with no time left it
    // looks once and returns.
    const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    // Also true when poll reports an error or a hang-up; the caller's next call on the descriptor
    // then meets it.
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) Fail(Kind::Broken, "waiting on a socket", errno);
  }
}

// Any family but IPv6 is read as IPv4. Ports are in network byte order and are turned to the
// host's.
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

// The source gives up its handle, so the descriptor is closed once, by its new owner.
Socket::Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test, assigning a socket to itself would close its descriptor.
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kInvalid;
  }
  return *this;
}

// May be called again: a closed socket holds kInvalid and is left alone.
void Socket::Close() noexcept {
  if (handle_ != kInvalid) {
    ::close(handle_);
    handle_ = kInvalid;
  }
}

// Tries the addresses of host in the resolver's order and returns the first that connects. The
// timeout counts for each address, so two silent ones at 30 s take about 60 s. When none connects,
// the last failure is the one told.
Socket Socket::Connect(const std::string& host, std::uint16_t port, milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0)
    throw HylafaxError(Kind::Unreachable, "cannot resolve " + host + ": " + gai_strerror(resolved));
  std::string lastError = "no address";
  Kind lastKind = Kind::Unreachable;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    const int fd = ::socket(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
    if (fd < 0) {
      lastError = ErrorText(errno);
      continue;
    }
    // Owns fd from here on, so each continue below also closes it.
    Socket socket(fd);
    try {
      MakeNonBlocking(fd);
    } catch (const HylafaxError& error) {
      lastError = error.what();
      continue;
    }
    int result = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
    // EINPROGRESS is the usual answer of a non-blocking connect, and after EINTR the attempt also
    // goes on by itself; both are waited for below.
    if (result < 0 && errno != EINPROGRESS && errno != EINTR) {
      lastError = ErrorText(errno);
      continue;
    }
    if (result < 0) {
      if (!Wait(fd, POLLOUT, timeout)) {
        lastKind = Kind::Timeout;
        lastError = "no answer within " + std::to_string(timeout.count()) + " ms";
        continue;
      }
      // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error != 0) {
        lastKind = Kind::Unreachable;
        lastError = ErrorText(error);
        continue;
      }
    }
    // Sends short request lines at once instead of holding them back until earlier data is
    // acknowledged.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    freeaddrinfo(found);
    return socket;
  }
  freeaddrinfo(found);
  throw HylafaxError(lastKind,
                     "cannot connect to port " + service + " of " + host + ": " + lastError);
}

// Takes a numeric address only, nothing is resolved. The port stays 0 from the zeroed storage, so
// the system picks a free one; Local() tells which.
Socket Socket::Listen(const std::string& address) {
  sockaddr_storage storage{};
  socklen_t size = 0;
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
  const int fd = ::socket(storage.ss_family, SOCK_STREAM, 0);
  if (fd < 0) Fail(Kind::Broken, "opening a socket to listen on", errno);
  Socket socket(fd);
  MakeNonBlocking(fd);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), size) < 0)
    Fail(Kind::Broken, "binding to " + address, errno);
  // A queue of one is enough for the single data connection expected.
  if (::listen(fd, 1) < 0) Fail(Kind::Broken, "listening on " + address, errno);
  return socket;
}

// Each wait has the full timeout, so a connection that vanishes before it is accepted starts the
// time again.
Socket Socket::Accept(milliseconds timeout) {
  for (;;) {
    if (!Wait(handle_, POLLIN, timeout))
      throw HylafaxError(Kind::Timeout, "no data connection from the server within " +
                                            std::to_string(timeout.count()) + " ms");
    const int fd = ::accept(handle_, nullptr, nullptr);
    if (fd >= 0) {
      Socket accepted(fd);
      // The accepted descriptor is made non-blocking itself, as it need not take that over from
      // the listener.
      MakeNonBlocking(fd);
      return accepted;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
      Fail(Kind::Broken, "accepting a data connection", errno);
  }
}

// The timeout limits each wait without progress, not the whole transfer: a large document may take
// far longer as long as the server keeps reading.
void Socket::SendAll(std::string_view data, milliseconds timeout) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into the error EPIPE; otherwise SIGPIPE could end the
    // process.
    const ssize_t sent = ::send(handle_, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(handle_, POLLOUT, timeout))
        throw HylafaxError(Kind::Timeout, "the server took nothing for " +
                                              std::to_string(timeout.count()) + " ms");
      continue;
    }
    Fail(Kind::Broken, "sending", sent < 0 ? errno : EPIPE);
  }
}

// Returns as soon as some bytes are there, often fewer than size. 0 means the peer has ended its
// sending, so size must not be 0.
std::size_t Socket::Receive(char* buffer, std::size_t size, milliseconds timeout) {
  for (;;) {
    const ssize_t got = ::recv(handle_, buffer, size, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) Fail(Kind::Broken, "receiving", errno);
    if (!Wait(handle_, POLLIN, timeout))
      throw HylafaxError(Kind::Timeout,
                         "no answer within " + std::to_string(timeout.count()) + " ms");
  }
}

// Ends our direction only: the peer reads the end of the data, while we can still receive.
void Socket::ShutdownSend() {
  if (::shutdown(handle_, SHUT_WR) < 0) Fail(Kind::Broken, "ending the data", errno);
}

// After Listen this is how the port chosen by the system becomes known.
Endpoint Socket::Local() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &size) < 0)
    Fail(Kind::Broken, "reading our own address", errno);
  return ToEndpoint(address);
}

Endpoint Socket::Peer() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getpeername(handle_, reinterpret_cast<sockaddr*>(&address), &size) < 0)
    Fail(Kind::Broken, "reading the peer's address", errno);
  return ToEndpoint(address);
}

}  // namespace hylafax::detail
