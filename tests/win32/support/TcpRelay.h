// A TCP relay on 127.0.0.1 to a server: a fax server that can be down (nothing listens on the
// relay's port) and brought up (the relay listens and passes each connection on, both ways).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

class TcpRelay {
 public:
  // Picks a free port for the relay; it stays down until Up().
  explicit TcpRelay(std::uint16_t serverPort) : server_port_(serverPort) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    closesocket(probe);
  }
  ~TcpRelay() {
    Down();
    WSACleanup();
  }
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  std::uint16_t Port() const { return port_; }

  // Listens on the port and relays each connection to the server; false when it cannot listen.
  bool Up() {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(port_);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
      closesocket(listener_);
      listener_ = INVALID_SOCKET;
      return false;
    }
    acceptor_ = std::thread([this] { Accept(); });
    return true;
  }
  // Stops listening and cuts every relayed connection.
  void Down() {
    if (listener_ == INVALID_SOCKET) return;
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (SOCKET s : open_) shutdown(s, SD_BOTH);
    }
    for (std::thread& t : pumps_)
      if (t.joinable()) t.join();
    pumps_.clear();
    std::lock_guard lock(mutex_);
    for (SOCKET s : open_) closesocket(s);
    open_.clear();
  }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void Accept() {
    for (;;) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address = Loopback(server_port_);
      if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(server);
        closesocket(client);
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        open_.push_back(client);
        open_.push_back(server);
      }
      pumps_.emplace_back([client, server] { Pump(client, server); });
      pumps_.emplace_back([client, server] { Pump(server, client); });
    }
  }
  // Passes what `from` sends to `to` until either ends.
  static void Pump(SOCKET from, SOCKET to) {
    char buffer[16384];
    for (;;) {
      const int n = recv(from, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      for (int sent = 0; sent < n;) {
        const int m = send(to, buffer + sent, n - sent, 0);
        if (m <= 0) {
          shutdown(from, SD_BOTH);
          return;
        }
        sent += m;
      }
    }
    shutdown(to, SD_SEND);
  }

  std::uint16_t server_port_;
  std::uint16_t port_ = 0;
  SOCKET listener_ = INVALID_SOCKET;
  std::thread acceptor_;
  std::vector<std::thread> pumps_;  // acceptor thread, then Down()
  std::mutex mutex_;
  std::vector<SOCKET> open_;
};

}  // namespace testing_support
