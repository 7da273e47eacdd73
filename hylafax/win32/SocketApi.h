// Winsock under hylafax::detail::Socket: non-blocking sockets and select() for every wait.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace hylafax::detail::api {

using Native = SOCKET;
using Length = int;
inline constexpr Native kInvalid = INVALID_SOCKET;
inline constexpr int kSendFlags = 0;
inline constexpr int kShutdownSend = SD_SEND;
inline constexpr int kResolveFlags = 0;
inline constexpr std::size_t kLargestChunk = std::size_t(1) << 20;

inline int LastError() { return WSAGetLastError(); }

inline std::string ErrorText(int error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length)
                                                      : "Winsock error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message + " (" + std::to_string(error) + ")";
}
inline std::string ResolveErrorText(int error) { return ErrorText(error); }

// Winsock stays started for the rest of the process once a socket is made; the result of
// WSAStartup, 0 when started.
inline int Start() {
  static std::once_flag once;
  static int started = -1;
  std::call_once(once, [] {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data);
  });
  return started;
}

inline void Close(Native s) { closesocket(s); }
inline bool Interrupted(int) { return false; }
inline bool WouldBlock(int error) { return error == WSAEWOULDBLOCK; }
inline bool ConnectPending(int error) { return error == WSAEWOULDBLOCK; }
inline bool AcceptAgain(int error) { return error == WSAEWOULDBLOCK || error == WSAECONNRESET; }

// False with LastError() set when it fails.
inline bool MakeNonBlocking(Native s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

// Until s is readable (or writable): 1 ready, 0 the time ran out, -1 failed (LastError()). A
// failed connect shows in the exception set.
inline int Wait(Native s, bool write, std::chrono::milliseconds timeout) {
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  timeval limit{static_cast<long>(timeout.count() / 1000),
                static_cast<long>((timeout.count() % 1000) * 1000)};
  const int count = select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
  if (count == SOCKET_ERROR) return -1;
  return count > 0 ? 1 : 0;
}

}  // namespace hylafax::detail::api
