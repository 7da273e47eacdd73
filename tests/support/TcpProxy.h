// A TCP proxy on 127.0.0.1 in front of a fax server's control port, over the platform's sockets
// (POSIX or Winsock, so a Windows test under Wine uses it too). It can be down (nothing listens
// on its port), pass each connection on both ways, and cut a connection at the client's JSUBM:
// right after it (the request reaches the server, the server's answer is kept here and never
// reaches the client, and both sides are closed), or right before (the request goes nowhere).
// Passive data connections do not pass through it: the client opens them to the control
// connection's peer address, 127.0.0.1, at the port the server names, so they go straight to the
// server.
#pragma once

#ifdef _WIN32
// winsock2.h before windows.h, which would bring the older winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class TcpProxy {
 public:
  // Picks a free port for the proxy; it stays down until Up().
  explicit TcpProxy(std::uint16_t serverPort) : server_port_(serverPort) {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const Handle probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    CloseSocket(probe);
  }
  ~TcpProxy() {
    Down();
#ifdef _WIN32
    WSACleanup();
#endif
  }
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  std::uint16_t Port() const { return port_; }

  // Listens on the port and passes each connection on; false when it cannot listen.
  bool Up() {
    if (listener_ != kInvalid) return true;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(port_);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
      CloseSocket(listener_);
      listener_ = kInvalid;
      return false;
    }
    stopping_ = false;
    acceptor_ = std::thread([this] { Accept(); });
    return true;
  }

  // Stops listening and cuts every connection it passes on.
  void Down() {
    if (listener_ == kInvalid) return;
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    CloseSocket(listener_);
    listener_ = kInvalid;
    std::vector<std::shared_ptr<Link>> links;
    {
      std::lock_guard lock(mutex_);
      links.swap(links_);
    }
    for (const auto& link : links) {
      shutdown(link->client, kBoth);
      shutdown(link->server, kBoth);
    }
    for (const auto& link : links) {
      for (std::thread& pump : link->pumps)
        if (pump.joinable()) pump.join();
      CloseSocket(link->client);
      CloseSocket(link->server);
    }
  }

  // Where a connection is cut at JSUBM: once the server has it, or before it is passed on.
  enum class Cut { AfterJsubm, BeforeJsubm };

  // The nth line starting with "JSUBM" that a client sends from now (counted over every
  // connection) cuts its connection; the connections after it pass again.
  void CutAtJsubm(int nth = 1, Cut where = Cut::AfterJsubm) {
    cut_before_ = where == Cut::BeforeJsubm;
    jsubm_to_cut_ = nth;
  }
  // Before the nth line starting with "JSUBM" from now is passed on, runs action (in the
  // proxy's thread, the request held until it returns): a fault of the server at that moment.
  void AtJsubm(int nth, std::function<void()> action) {
    action_ = std::move(action);
    jsubm_to_act_ = nth;
  }

  // How many connections were cut at JSUBM.
  int Cuts() const { return cuts_; }
  // How many JSUBMs were passed on to the server (a cut one too, when cut after it).
  int Submissions() const { return submissions_; }

  // The server's answers to the JSUBMs cut, which their clients never saw, in order.
  std::vector<std::string> WithheldAnswers() const {
    std::lock_guard lock(mutex_);
    return withheld_;
  }

 private:
#ifdef _WIN32
  using Handle = SOCKET;
  static constexpr Handle kInvalid = INVALID_SOCKET;
  static constexpr int kBoth = SD_BOTH;
  static constexpr int kSend = SD_SEND;
  static constexpr int kNoSignal = 0;
  static void CloseSocket(Handle h) { closesocket(h); }
#else
  using Handle = int;
  static constexpr Handle kInvalid = -1;
  static constexpr int kBoth = SHUT_RDWR;
  static constexpr int kSend = SHUT_WR;
  static constexpr int kNoSignal = MSG_NOSIGNAL;
  static void CloseSocket(Handle h) { close(h); }
#endif

  // One connection passed on: the client's socket, ours to the server, and its two pumps.
  struct Link {
    Handle client = kInvalid;
    Handle server = kInvalid;
    std::atomic<bool> cutting{false};  // JSUBM went to the server: its answer goes nowhere
    std::vector<std::thread> pumps;    // started by the acceptor, joined by Down()
  };

  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  static bool SendAll(Handle to, const char* data, std::size_t size) {
    while (size > 0) {
      const auto sent = send(to, data, static_cast<int>(size), kNoSignal);
      if (sent <= 0) return false;
      data += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  }

  // Waits for connections, a tenth of a second at a time, until Down().
  void Accept() {
    while (!stopping_) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(listener_, &ready);
      timeval wait{0, 100000};
      if (select(static_cast<int>(listener_) + 1, &ready, nullptr, nullptr, &wait) <= 0) continue;
      const Handle client = accept(listener_, nullptr, nullptr);
      if (client == kInvalid) continue;
      const Handle server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address = Loopback(server_port_);
      if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseSocket(server);
        CloseSocket(client);
        continue;
      }
      auto link = std::make_shared<Link>();
      link->pumps.reserve(2);
      link->client = client;
      link->server = server;
      link->pumps.emplace_back([this, link] { FromClient(*link); });
      link->pumps.emplace_back([this, link] { FromServer(*link); });
      std::lock_guard lock(mutex_);
      links_.push_back(link);
    }
  }

  // Passes the client's requests to the server a line at a time, watching for JSUBM.
  void FromClient(Link& link) {
    std::string pending;
    char buffer[16384];
    for (;;) {
      const auto got = recv(link.client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end + 1);
        pending.erase(0, end + 1);
        if (line.starts_with("JSUBM") && jsubm_to_act_.load() > 0 &&
            jsubm_to_act_.fetch_sub(1) == 1)
          action_();
        if (line.starts_with("JSUBM") && jsubm_to_cut_.load() > 0 &&
            jsubm_to_cut_.fetch_sub(1) == 1) {
          ++cuts_;
          if (cut_before_) {
            shutdown(link.client, kBoth);
            shutdown(link.server, kBoth);
            return;
          }
          link.cutting = true;
        }
        if (!SendAll(link.server, line.data(), line.size())) {
          shutdown(link.client, kBoth);
          return;
        }
        if (line.starts_with("JSUBM")) ++submissions_;
      }
    }
    if (!pending.empty()) SendAll(link.server, pending.data(), pending.size());
    shutdown(link.server, kSend);
  }

  // Passes the server's replies to the client; once JSUBM is cut, keeps the server's answer
  // and closes both sides instead.
  void FromServer(Link& link) {
    std::string answer;
    char buffer[16384];
    for (;;) {
      const auto got = recv(link.server, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      if (link.cutting) {
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.find('\n') == std::string::npos) continue;
        break;
      }
      if (!SendAll(link.client, buffer, static_cast<std::size_t>(got))) {
        shutdown(link.server, kBoth);
        return;
      }
    }
    if (link.cutting) {
      while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
      {
        std::lock_guard lock(mutex_);
        withheld_.push_back(answer);
      }
      shutdown(link.client, kBoth);
      shutdown(link.server, kBoth);
      return;
    }
    shutdown(link.client, kSend);
  }

  std::uint16_t server_port_;
  std::uint16_t port_ = 0;
  Handle listener_ = kInvalid;
  std::atomic<bool> stopping_{false};
  std::atomic<int> jsubm_to_cut_{0};
  std::atomic<int> jsubm_to_act_{0};
  std::function<void()> action_;  // set before jsubm_to_act_
  std::atomic<bool> cut_before_{false};
  std::atomic<int> cuts_{0};
  std::atomic<int> submissions_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Link>> links_;  // acceptor thread and Down()
  std::vector<std::string> withheld_;
};

}  // namespace testing_support
