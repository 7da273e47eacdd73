// A TCP connection or listener over the platform's sockets. Every wait is bounded: a connect, an
// accept, a read and a write each give up after the time given. Failures throw HylafaxError
// (Unreachable, Broken or Timeout) with a message that names what was tried, not the server.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hylafax::detail {

struct Endpoint {
  std::string Address;  // numeric: "127.0.0.1", "::1"
  std::uint16_t Port = 0;
  bool V6 = false;
};

class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Each address the host name resolves to in turn, each attempt bounded by timeout.
  static Socket Connect(const std::string& host, std::uint16_t port,
                        std::chrono::milliseconds timeout);
  // Listens on the address given, on a port the system picks.
  static Socket Listen(const std::string& address);
  Socket Accept(std::chrono::milliseconds timeout);

  void SendAll(std::string_view data, std::chrono::milliseconds timeout);
  // Up to size bytes; 0 when the peer closed the connection.
  std::size_t Receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout);
  // No more data from us; the peer reads the end.
  void ShutdownSend();
  void Close() noexcept;
  bool IsOpen() const { return handle_ != kInvalid; }

  Endpoint Local() const;
  Endpoint Peer() const;

 private:
#ifdef _WIN32
  using Handle = std::uintptr_t;
  static constexpr Handle kInvalid = ~Handle(0);
#else
  using Handle = int;
  static constexpr Handle kInvalid = -1;
#endif
  explicit Socket(Handle handle) : handle_(handle) {}
  Handle handle_ = kInvalid;
};

}  // namespace hylafax::detail
