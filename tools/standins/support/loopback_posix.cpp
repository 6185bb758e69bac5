#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "loopback.h"
#include "lumenstack/system_error.h"

namespace standin {

using lumenstack::Result;
using lumenstack::Status;

namespace {

// A socket descriptor, closed with its owner.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

Status sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lumenstack::lastSystemError("send"));
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

}  // namespace

struct LoopbackListener::Socket : Descriptor {};

LoopbackListener::LoopbackListener(std::unique_ptr<Socket> socket, std::uint16_t port)
    : socket_(std::move(socket)), port_(port) {}
LoopbackListener::LoopbackListener(LoopbackListener&&) noexcept = default;
LoopbackListener& LoopbackListener::operator=(LoopbackListener&&) noexcept = default;
LoopbackListener::~LoopbackListener() = default;

std::uint16_t LoopbackListener::port() const { return port_; }

Result<LoopbackListener> LoopbackListener::open() {
  auto socket = std::make_unique<Socket>();
  socket->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket->fd < 0) return std::unexpected(lumenstack::lastSystemError("socket"));
  sockaddr_in address = loopbackAddress(0);
  if (::bind(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::unexpected(lumenstack::lastSystemError("bind"));
  }
  if (::listen(socket->fd, 16) != 0) return std::unexpected(lumenstack::lastSystemError("listen"));
  socklen_t length = sizeof address;
  if (::getsockname(socket->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(lumenstack::lastSystemError("getsockname"));
  }
  return LoopbackListener(std::move(socket), ntohs(address.sin_port));
}

Status LoopbackListener::greetForever(std::string_view greeting) {
  for (;;) {
    const int peer = ::accept4(socket_->fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return std::unexpected(lumenstack::lastSystemError("accept"));
    }
    (void)sendAll(peer, greeting);
    ::close(peer);
  }
}

Result<std::string> readGreeting(const std::string& address, std::uint16_t port) {
  sockaddr_in peer = loopbackAddress(port);
  if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
    return lumenstack::fail("not an IPv4 address: " + address);
  }
  Descriptor socket;
  socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket.fd < 0) return std::unexpected(lumenstack::lastSystemError("socket"));
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    return std::unexpected(lumenstack::lastSystemError("connect"));
  }
  std::string received;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::recv(socket.fd, buffer, sizeof buffer, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lumenstack::lastSystemError("recv"));
    }
    if (got == 0) return received;
    received.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace standin
