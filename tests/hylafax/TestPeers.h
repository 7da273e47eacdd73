// Peers that misbehave, for the client's failure paths: a listener that never answers, a proxy
// to a real server that cuts every connection in the middle of an upload, a server that trickles
// its replies, and one that serves a file over a data connection the way an old FTP-like server
// does (PASV or PORT only).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <charconv>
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

// Sends its text one byte every 20 ms, for up to 10 s or until the client goes: every read
// gets a byte soon, the reply is never whole.
class TricklingServer {
 public:
  explicit TricklingServer(std::string text) : listener_(Socket::Listen("127.0.0.1")) {
    thread_ = std::thread([this, text = std::move(text)] {
      Socket client;
      try {
        client = listener_.Accept(5s);
        for (int i = 0; i < 500 && !stop_; ++i) {
          client.SendAll(std::string_view(text).substr(i % text.size(), 1), 1s);
          std::this_thread::sleep_for(20ms);
        }
      } catch (const hylafax::HylafaxError&) {
      }
    });
  }
  ~TricklingServer() {
    stop_ = true;
    thread_.join();
  }
  std::uint16_t Port() const { return listener_.Local().Port; }

 private:
  Socket listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server of the old kind: refuses EPSV and EPRT, offers PASV and PORT, and sends one file
// for RETR over the data connection. Its own connections to a PORT come from dataFrom (another
// loopback address shows a foreign peer). The requests it read are kept.
class PasvPortServer {
 public:
  PasvPortServer(std::string file, std::string dataFrom = "127.0.0.1")
      : file_(std::move(file)),
        data_from_(std::move(dataFrom)),
        listener_(Socket::Listen("127.0.0.1")) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~PasvPortServer() { thread_.join(); }
  std::uint16_t Port() const { return listener_.Local().Port; }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    try {
      Socket client = listener_.Accept(5s);
      client.SendAll("220 ready\r\n", 5s);
      std::string buffer;
      Socket passive;          // listening after PASV
      std::string activeHost;  // given by PORT
      std::uint16_t activePort = 0;
      for (;;) {
        char chunk[4096];
        while (buffer.find('\n') == std::string::npos) {
          const std::size_t got = client.Receive(chunk, sizeof chunk, 5s);
          if (got == 0) return;
          buffer.append(chunk, got);
        }
        std::string line = buffer.substr(0, buffer.find('\n'));
        buffer.erase(0, buffer.find('\n') + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(line);
        }
        const std::string verb = line.substr(0, line.find(' '));
        if (verb == "USER") {
          client.SendAll("230 in\r\n", 5s);
        } else if (verb == "TZONE" || verb == "TYPE") {
          client.SendAll("200 ok\r\n", 5s);
        } else if (verb == "EPSV" || verb == "EPRT") {
          client.SendAll("500 " + verb + ": command not understood.\r\n", 5s);
        } else if (verb == "PASV") {
          passive = Socket::Listen("127.0.0.1");
          const std::uint16_t port = passive.Local().Port;
          client.SendAll("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) +
                             "," + std::to_string(port % 256) + ")\r\n",
                         5s);
        } else if (verb == "PORT") {
          int bytes[6] = {};
          std::string_view rest = std::string_view(line).substr(5);
          for (int& byte : bytes) {
            std::from_chars(rest.data(), rest.data() + rest.size(), byte);
            rest.remove_prefix(std::min(rest.size(), rest.find(',') + 1));
          }
          activeHost = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                       std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
          activePort = static_cast<std::uint16_t>(bytes[4] * 256 + bytes[5]);
          client.SendAll("200 PORT command successful.\r\n", 5s);
        } else if (verb == "RETR") {
          client.SendAll("150 Opening data connection.\r\n", 5s);
          if (passive.IsOpen()) {
            Socket data = passive.Accept(5s);
            data.SendAll(file_, 5s);
          } else {
            SendFrom(activeHost, activePort);
          }
          client.SendAll("226 Transfer complete.\r\n", 5s);
        } else if (verb == "QUIT") {
          client.SendAll("221 bye\r\n", 5s);
          return;
        } else {
          client.SendAll("500 what?\r\n", 5s);
        }
      }
    } catch (const hylafax::HylafaxError&) {
    }
  }

  // Connects from data_from_ to the client's listener and sends the file.
  void SendFrom(const std::string& host, std::uint16_t port) {
#ifdef _WIN32
    using Handle = SOCKET;
    const auto close = [](Handle h) { closesocket(h); };
#else
    using Handle = int;
    const auto close = [](Handle h) { ::close(h); };
#endif
    const Handle s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, data_from_.c_str(), &from.sin_addr);
    inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    to.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
        ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
      ::send(s, file_.data(), static_cast<int>(file_.size()), 0);
    close(s);
  }

  std::string file_, data_from_;
  Socket listener_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace hylafax_test
