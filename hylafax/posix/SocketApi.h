// The POSIX sockets under hylafax::detail::Socket: non-blocking descriptors and poll() for every
// wait.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

namespace hylafax::detail::api {

using Native = int;
using Length = std::size_t;
inline constexpr Native kInvalid = -1;
inline constexpr int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error, not a signal
inline constexpr int kShutdownSend = SHUT_WR;
inline constexpr int kResolveFlags = AI_ADDRCONFIG;
inline constexpr std::size_t kLargestChunk = std::size_t(1) << 30;

// 0: nothing to start.
inline int Start() { return 0; }
inline int LastError() { return errno; }
inline std::string ErrorText(int error) { return std::strerror(error); }
inline std::string ResolveErrorText(int error) { return gai_strerror(error); }
inline void Close(Native s) { ::close(s); }
// Whether a call that failed with error is worth calling again once the socket is ready.
inline bool Interrupted(int error) { return error == EINTR; }
inline bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
inline bool ConnectPending(int error) { return error == EINPROGRESS || error == EINTR; }
inline bool AcceptAgain(int error) {
  return WouldBlock(error) || error == EINTR || error == ECONNABORTED;
}

// False with LastError() set when it fails.
inline bool MakeNonBlocking(Native s) {
  const int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  fcntl(s, F_SETFD, FD_CLOEXEC);
  return true;
}

// Until s is readable (or writable): 1 ready, 0 the time ran out, -1 failed (LastError()).
inline int Wait(Native s, bool write, std::chrono::milliseconds timeout) {
  using std::chrono::milliseconds;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{s, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready >= 0) return ready > 0 ? 1 : 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace hylafax::detail::api
