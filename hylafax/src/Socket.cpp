// The client's TCP connections over the platform's sockets (posix/SocketApi.h or
// win32/SocketApi.h): non-blocking, every wait bounded.
#include "Socket.h"

#include <algorithm>

#include <hylafax/HylafaxError.h>

#include "SocketApi.h"

namespace hylafax::detail {
namespace {

using Kind = HylafaxError::Kind;
using std::chrono::milliseconds;

[[noreturn]] void Fail(Kind kind, const std::string& what, int error) {
  throw HylafaxError(kind, what + ": " + api::ErrorText(error));
}

void Start() {
  if (const int error = api::Start(); error != 0)
    Fail(Kind::Unreachable, "starting sockets", error);
}

void MakeNonBlocking(api::Native s) {
  if (!api::MakeNonBlocking(s))
    Fail(Kind::Broken, "making a socket non-blocking", api::LastError());
}

// Waits until s is readable (or writable); false when the time ran out.
bool Wait(api::Native s, bool write, milliseconds timeout) {
  // A negative result is an error and throws, so false means only that the time passed.
  const int ready = api::Wait(s, write, timeout);
  if (ready < 0) Fail(Kind::Broken, "waiting on a socket", api::LastError());
  return ready > 0;
}

// Any family but AF_INET6 is read as IPv4. The port is turned from network to host byte order.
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

// The source gives up its handle, so its destructor won't close the connection that now belongs
// here.
Socket::Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kInvalid;
  }
  return *this;
}

// Resetting the handle makes a second call do nothing, which the destructor relies on after an
// explicit Close.
void Socket::Close() noexcept {
  if (handle_ != kInvalid) {
    api::Close(static_cast<api::Native>(handle_));
    handle_ = kInvalid;
  }
}

// Tries the resolved addresses in order and returns the first that connects. A failed attempt
// records its reason and moves on, so the exception at the end carries the last reason. The
// timeout applies per address: three silent ones at 5000 ms can take 15 seconds.
Socket Socket::Connect(const std::string& host, std::uint16_t port, milliseconds timeout) {
  Start();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = api::kResolveFlags;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0)
    throw HylafaxError(Kind::Unreachable,
                       "cannot resolve " + host + ": " + api::ResolveErrorText(resolved));
  std::string lastError = "no address";
  Kind lastKind = Kind::Unreachable;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    const api::Native s = ::socket(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
    if (s == api::kInvalid) {
      lastError = api::ErrorText(api::LastError());
      continue;
    }
    // Owns s from here, so each continue below closes the failed attempt's socket.
    Socket socket(static_cast<Handle>(s));
    try {
      MakeNonBlocking(s);
    } catch (const HylafaxError& error) {
      lastError = error.what();
      continue;
    }
    // A non-blocking connect normally reports that it is pending; an immediate success skips the
    // wait.
    if (::connect(s, entry->ai_addr, static_cast<socklen_t>(entry->ai_addrlen)) != 0) {
      const int error = api::LastError();
      if (!api::ConnectPending(error)) {
        lastError = api::ErrorText(error);
        continue;
      }
      if (!Wait(s, true, timeout)) {
        lastKind = Kind::Timeout;
        lastError = "no answer within " + std::to_string(timeout.count()) + " ms";
        continue;
      }
      int soError = 0;
      socklen_t size = sizeof soError;
      // Becoming writable says only that the attempt ended; SO_ERROR tells whether it succeeded.
      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
      if (soError != 0) {
        lastKind = Kind::Unreachable;
        lastError = api::ErrorText(soError);
        continue;
      }
    }
    const int one = 1;
    // Turns off Nagle's algorithm, so short writes go out without waiting for earlier data to be
    // acknowledged.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    // The list can't be freed earlier, because entry points into it while the loop runs.
    freeaddrinfo(found);
    return socket;
  }
  freeaddrinfo(found);
  throw HylafaxError(lastKind,
                     "cannot connect to port " + service + " of " + host + ": " + lastError);
}

// The address must be numeric, since inet_pton looks up no names. The port in storage stays zero,
// which makes bind pick a free one; Local then tells which.
Socket Socket::Listen(const std::string& address) {
  Start();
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
  const api::Native s = ::socket(storage.ss_family, SOCK_STREAM, 0);
  if (s == api::kInvalid) Fail(Kind::Broken, "opening a socket to listen on", api::LastError());
  // Owned before the steps that can throw, so a failure in bind or listen closes it.
  Socket socket(static_cast<Handle>(s));
  MakeNonBlocking(s);
  if (::bind(s, reinterpret_cast<sockaddr*>(&storage), size) != 0)
    Fail(Kind::Broken, "binding to " + address, api::LastError());
  if (::listen(s, 1) != 0) Fail(Kind::Broken, "listening on " + address, api::LastError());
  return socket;
}

// Waits for a connection, then accepts it. When accept fails with an error that AcceptAgain
// allows, the loop waits again with the full timeout.
Socket Socket::Accept(milliseconds timeout) {
  const api::Native s = static_cast<api::Native>(handle_);
  for (;;) {
    if (!Wait(s, false, timeout))
      throw HylafaxError(Kind::Timeout, "no data connection from the server within " +
                                            std::to_string(timeout.count()) + " ms");
    const api::Native accepted = ::accept(s, nullptr, nullptr);
    if (accepted != api::kInvalid) {
      Socket result(static_cast<Handle>(accepted));
      // Not every platform passes the listener's non-blocking mode on, so it is set here; result
      // already owns the handle if this throws.
      MakeNonBlocking(accepted);
      return result;
    }
    const int error = api::LastError();
    if (!api::AcceptAgain(error)) Fail(Kind::Broken, "accepting a data connection", error);
  }
}

// Goes straight to send and waits only when the system can take no more for now. The timeout
// bounds each stall, not the whole transfer. Bytes sent before an exception stay sent.
void Socket::SendAll(std::string_view data, milliseconds timeout) {
  const api::Native s = static_cast<api::Native>(handle_);
  while (!data.empty()) {
    const std::size_t chunk = std::min(data.size(), api::kLargestChunk);
    const auto sent = ::send(s, data.data(), static_cast<api::Length>(chunk), api::kSendFlags);
    if (sent > 0) {
      // send may take part of a chunk: of 1000 bytes with 600 taken, the last 400 go round again.
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    const int error = sent < 0 ? api::LastError() : 0;
    if (sent < 0 && api::Interrupted(error)) continue;
    if (sent < 0 && api::WouldBlock(error)) {
      if (!Wait(s, true, timeout))
        throw HylafaxError(Kind::Timeout, "the server took nothing for " +
                                              std::to_string(timeout.count()) + " ms");
      continue;
    }
    if (sent == 0) throw HylafaxError(Kind::Broken, "sending: the connection took nothing");
    Fail(Kind::Broken, "sending", error);
  }
}

// Tries to read first and waits only if nothing has arrived yet. It returns after one successful
// read, which can bring less than size, so a caller wanting more must call again.
std::size_t Socket::Receive(char* buffer, std::size_t size, milliseconds timeout) {
  const api::Native s = static_cast<api::Native>(handle_);
  const std::size_t chunk = std::min(size, api::kLargestChunk);
  for (;;) {
    const auto got = ::recv(s, buffer, static_cast<api::Length>(chunk), 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    const int error = api::LastError();
    if (api::Interrupted(error)) continue;
    if (!api::WouldBlock(error)) Fail(Kind::Broken, "receiving", error);
    if (!Wait(s, false, timeout))
      throw HylafaxError(Kind::Timeout,
                         "no answer within " + std::to_string(timeout.count()) + " ms");
  }
}

// Ends only the sending direction; the socket can still receive and must still be closed.
void Socket::ShutdownSend() {
  if (::shutdown(static_cast<api::Native>(handle_), api::kShutdownSend) != 0)
    Fail(Kind::Broken, "ending the data", api::LastError());
}

// On a socket from Listen this gives the port the system picked.
Endpoint Socket::Local() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(static_cast<api::Native>(handle_), reinterpret_cast<sockaddr*>(&address),
                  &size) != 0)
    Fail(Kind::Broken, "reading our own address", api::LastError());
  return ToEndpoint(address);
}

// getpeername fails on a socket that isn't connected, such as a listener, and that throws Broken.
Endpoint Socket::Peer() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getpeername(static_cast<api::Native>(handle_), reinterpret_cast<sockaddr*>(&address),
                  &size) != 0)
    Fail(Kind::Broken, "reading the peer's address", api::LastError());
  return ToEndpoint(address);
}

}  // namespace hylafax::detail
