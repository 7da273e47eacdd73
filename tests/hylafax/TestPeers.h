// Peers that misbehave, for the client's failure paths: a listener that never answers, and a
// proxy to a real server that cuts every connection in the middle of an upload.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <hylafax/HylafaxError.h>

#include "Socket.h"

namespace hylafax_test {

using hylafax::detail::Socket;
using namespace std::chrono_literals;

// Accepts connections (the system does, from its backlog) and never says a word.
class SilentServer {
 public:
  SilentServer() : listener_(Socket::Listen("127.0.0.1")) {}
  std::uint16_t Port() const { return listener_.Local().Port; }

 private:
  Socket listener_;
};

// Forwards one control connection to the server and rewrites its passive replies (EPSV) so
// that data connections go through the proxy too; once more than cutAfter bytes of uploaded
// data have passed, every connection is closed.
class CuttingProxy {
 public:
  CuttingProxy(std::uint16_t serverPort, std::size_t cutAfter)
      : server_port_(serverPort), cut_after_(cutAfter), listener_(Socket::Listen("127.0.0.1")) {
    threads_.emplace_back([this] { Serve(); });
  }
  ~CuttingProxy() {
    stop_ = true;
    for (auto& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  std::uint16_t Port() const { return listener_.Local().Port; }
  bool Cut() const { return cut_; }

 private:
  // Waits for a connection until stopped.
  bool AcceptFrom(Socket& listener, Socket& accepted) {
    while (!stop_ && !cut_) {
      try {
        accepted = listener.Accept(100ms);
        return true;
      } catch (const hylafax::HylafaxError&) {
      }
    }
    return false;
  }

  void Serve() {
    auto client = std::make_shared<Socket>();
    if (!AcceptFrom(listener_, *client)) return;
    auto server = std::make_shared<Socket>(Socket::Connect("127.0.0.1", server_port_, 5s));
    std::thread up([this, client, server] { Relay(*client, *server, false, false); });
    Relay(*server, *client, true, false);
    up.join();
    std::lock_guard lock(mutex_);
    for (auto& thread : data_threads_) thread.join();
  }

  // Copies from one socket to the other until either ends or the proxy cuts. Control replies
  // (rewrite) have their EPSV port replaced by a proxied one; uploads (counted) are cut.
  void Relay(Socket& from, Socket& to, bool rewrite, bool counted) {
    std::string pending;
    char chunk[16 * 1024];
    while (!stop_ && !cut_) {
      std::size_t got = 0;
      try {
        got = from.Receive(chunk, sizeof chunk, 100ms);
      } catch (const hylafax::HylafaxError& error) {
        if (error.ErrorKind() == hylafax::HylafaxError::Kind::Timeout) continue;
        break;
      }
      if (got == 0) break;
      if (counted) {
        uploaded_ += got;
        if (uploaded_ > cut_after_) {
          cut_ = true;
          break;
        }
      }
      std::string text(chunk, got);
      if (rewrite) {
        pending += text;
        text.clear();
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
          text += RewriteLine(pending.substr(0, end + 1));
          pending.erase(0, end + 1);
        }
      }
      try {
        to.SendAll(text, 5s);
      } catch (const hylafax::HylafaxError&) {
        break;
      }
    }
    if (!cut_) {
      try {
        to.ShutdownSend();
      } catch (const hylafax::HylafaxError&) {
      }
    }
  }

  std::string RewriteLine(const std::string& line) {
    const auto open = line.find("(|||");
    if (line.rfind("229", 0) != 0 || open == std::string::npos) return line;
    const auto close = line.find('|', open + 4);
    const auto port =
        static_cast<std::uint16_t>(std::stoi(line.substr(open + 4, close - open - 4)));
    auto listener = std::make_shared<Socket>(Socket::Listen("127.0.0.1"));
    const std::uint16_t ours = listener->Local().Port;
    std::lock_guard lock(mutex_);
    data_threads_.emplace_back([this, listener, port] {
      Socket client;
      if (!AcceptFrom(*listener, client)) return;
      Socket server = Socket::Connect("127.0.0.1", port, 5s);
      Relay(client, server, false, true);
    });
    return line.substr(0, open + 4) + std::to_string(ours) + line.substr(close);
  }

  std::uint16_t server_port_;
  std::size_t cut_after_;
  Socket listener_;
  std::atomic<bool> stop_{false}, cut_{false};
  std::size_t uploaded_ = 0;
  std::mutex mutex_;
  std::vector<std::thread> threads_, data_threads_;
};

}  // namespace hylafax_test

namespace hylafax_test {

// A server that plays a script: for each request it reads one line and answers with the text
// given (which may be several lines, or nothing to fall silent). The requests it read are kept.
class ScriptedServer {
 public:
  ScriptedServer(std::string greeting, std::vector<std::string> replies)
      : listener_(Socket::Listen("127.0.0.1")) {
    thread_ = std::thread([this, greeting = std::move(greeting), replies = std::move(replies)] {
      Socket client;
      for (int i = 0; i < 100 && !client.IsOpen(); ++i) {
        try {
          client = listener_.Accept(100ms);
        } catch (const hylafax::HylafaxError&) {
        }
      }
      if (!client.IsOpen()) return;
      try {
        client.SendAll(greeting, 5s);
        std::string buffer;
        for (const auto& reply : replies) {
          char chunk[4096];
          while (buffer.find('\n') == std::string::npos) {
            const std::size_t got = client.Receive(chunk, sizeof chunk, 5s);
            if (got == 0) return;
            buffer.append(chunk, got);
          }
          {
            std::lock_guard lock(mutex_);
            requests_.push_back(buffer.substr(0, buffer.find('\n') + 1));
          }
          buffer.erase(0, buffer.find('\n') + 1);
          if (reply.empty()) {
            std::this_thread::sleep_for(2s);
            return;
          }
          client.SendAll(reply, 5s);
        }
      } catch (const hylafax::HylafaxError&) {
      }
    });
  }
  ~ScriptedServer() { thread_.join(); }
  std::uint16_t Port() const { return listener_.Local().Port; }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  Socket listener_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace hylafax_test
