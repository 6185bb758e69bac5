// Winsock for the stand-ins' loopback connections. A SOCKET travels as its integer value.
#include <winsock2.h>

#include "loopback.h"
#include "lumenstack/system_error.h"

namespace standin::os {
namespace {

// Winsock is started once for the life of the process.
lumenstack::Status startWinsock() {
  // The static initializer runs WSAStartup once, on the first call, and later calls reuse its
  // result, including a failure code.
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  // A nonzero result is WSAStartup's error code, reported again on every call.
  if (started != 0) return lumenstack::fail("WSAStartup failed with " + std::to_string(started));
  return {};
}

sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The error is taken before closesocket can change it, and INVALID_SOCKET means there is nothing
// to close.
lumenstack::Result<std::intptr_t> failed(const char* operation, SOCKET socket) {
  lumenstack::Error error = lumenstack::lastSystemError(operation);
  if (socket != INVALID_SOCKET) closesocket(socket);
  return std::unexpected(std::move(error));
}

// Every socket creation first makes sure Winsock is started.
lumenstack::Result<SOCKET> newSocket() {
  if (lumenstack::Status started = startWinsock(); !started) return std::unexpected(started.error());
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return std::unexpected(lumenstack::lastSystemError("socket"));
  return socket;
}

// Converts the integer carried across the os interface back to the Winsock type.
SOCKET handleOf(std::intptr_t socket) { return static_cast<SOCKET>(socket); }

}  // namespace

lumenstack::Result<std::intptr_t> listenOnLoopback(std::uint16_t& port) {
  const lumenstack::Result<SOCKET> socket = newSocket();
  if (!socket) return std::unexpected(socket.error());
  // Port 0 lets the system choose, and getsockname then reads which one it took.
  sockaddr_in address = loopbackAddress(0);
  if (::bind(*socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return failed("bind", *socket);
  if (::listen(*socket, 16) != 0) return failed("listen", *socket);
  // Winsock takes the address length as int rather than socklen_t.
  int length = sizeof address;
  if (::getsockname(*socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return failed("getsockname", *socket);
  port = ntohs(address.sin_port);
  return static_cast<std::intptr_t>(*socket);
}

lumenstack::Result<std::intptr_t> connectToLoopback(std::uint16_t port) {
  const lumenstack::Result<SOCKET> socket = newSocket();
  if (!socket) return std::unexpected(socket.error());
  const sockaddr_in peer = loopbackAddress(port);
  if (::connect(*socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) return failed("connect", *socket);
  return static_cast<std::intptr_t>(*socket);
}

lumenstack::Result<std::intptr_t> acceptConnection(std::intptr_t listener) {
  const SOCKET peer = ::accept(handleOf(listener), nullptr, nullptr);
  // Any failure, interruption included, ends accepting.
  if (peer == INVALID_SOCKET) return failed("accept", INVALID_SOCKET);
  return static_cast<std::intptr_t>(peer);
}

void sendAll(std::intptr_t socket, std::string_view bytes) {
  // After all bytes go out, the send side is shut down so the peer reads end of stream, while an
  // error or a zero-byte send returns early, dropping the rest without shutdown.
  while (!bytes.empty()) {
    const int sent = ::send(handleOf(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  ::shutdown(handleOf(socket), SD_SEND);
}

lumenstack::Result<std::size_t> receive(std::intptr_t socket, char* buffer, std::size_t capacity) {
  // A zero return means the peer shut down or closed, and only negative counts are errors.
  const int got = ::recv(handleOf(socket), buffer, static_cast<int>(capacity), 0);
  if (got < 0) return std::unexpected(lumenstack::lastSystemError("recv"));
  return static_cast<std::size_t>(got);
}

void closeSocket(std::intptr_t socket) {
  // noSocket is skipped so a moved-from listener closes nothing.
  if (socket != noSocket) closesocket(handleOf(socket));
}

}  // namespace standin::os
