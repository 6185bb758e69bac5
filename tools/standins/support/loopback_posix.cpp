// BSD sockets for the stand-ins' loopback connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "loopback.h"
#include "lumenstack/system_error.h"

namespace standin::os {
namespace {

sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The system error is captured before closing so close cannot change the reported errno, and a
// negative socket means there is nothing to close.
lumenstack::Result<std::intptr_t> failed(const char* operation, int socket) {
  lumenstack::Error error = lumenstack::lastSystemError(operation);
  if (socket >= 0) ::close(socket);
  return std::unexpected(std::move(error));
}

}  // namespace

lumenstack::Result<std::intptr_t> listenOnLoopback(std::uint16_t& port) {
  // SOCK_CLOEXEC keeps the socket out of programs this process starts.
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return failed("socket", socket);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  sockaddr_in address = loopbackAddress(0);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return failed("bind", socket);
  // A backlog of 16 pending connections may queue.
  if (::listen(socket, 16) != 0) return failed("listen", socket);
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return failed("getsockname", socket);
  port = ntohs(address.sin_port);
  return socket;
}

lumenstack::Result<std::intptr_t> connectToLoopback(std::uint16_t port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return failed("socket", socket);
  const sockaddr_in peer = loopbackAddress(port);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) return failed("connect", socket);
  return socket;
}

lumenstack::Result<std::intptr_t> acceptConnection(std::intptr_t listener) {
  for (;;) {
    const int peer = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (peer >= 0) return peer;
    // Interrupted calls and connections aborted before acceptance are retried, and other errors
    // end accepting.
    if (errno != EINTR && errno != ECONNABORTED) return failed("accept", -1);
  }
}

void sendAll(std::intptr_t socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE ending the process.
    const ssize_t sent = ::send(static_cast<int>(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A zero return or a non-interrupt error means stop, and the rest is dropped without
    // reporting.
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

lumenstack::Result<std::size_t> receive(std::intptr_t socket, char* buffer, std::size_t capacity) {
  for (;;) {
    // Zero bytes is end of stream, returned as is so the caller can stop.
    const ssize_t got = ::recv(static_cast<int>(socket), buffer, capacity, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(lumenstack::lastSystemError("recv"));
  }
}

void closeSocket(std::intptr_t socket) {
  // Skipping noSocket keeps a moved-from listener from closing anything.
  if (socket != noSocket) ::close(static_cast<int>(socket));
}

}  // namespace standin::os
