#include <winsock2.h>
#include <ws2tcpip.h>

#include "loopback.h"
#include "lumenstack/system_error.h"

namespace standin {

using lumenstack::Result;
using lumenstack::Status;

namespace {

// Winsock is started once for the life of the process.
Status startWinsock() {
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) return lumenstack::fail("WSAStartup failed with " + std::to_string(started));
  return {};
}

struct Descriptor {
  SOCKET handle = INVALID_SOCKET;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (handle != INVALID_SOCKET) closesocket(handle);
  }
};

sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

void sendAll(SOCKET peer, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = ::send(peer, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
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
  if (Status started = startWinsock(); !started) return std::unexpected(started.error());
  auto socket = std::make_unique<Socket>();
  socket->handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket->handle == INVALID_SOCKET) return std::unexpected(lumenstack::lastSystemError("socket"));
  sockaddr_in address = loopbackAddress(0);
  if (::bind(socket->handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::unexpected(lumenstack::lastSystemError("bind"));
  }
  if (::listen(socket->handle, 16) != 0) return std::unexpected(lumenstack::lastSystemError("listen"));
  int length = sizeof address;
  if (::getsockname(socket->handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(lumenstack::lastSystemError("getsockname"));
  }
  return LoopbackListener(std::move(socket), ntohs(address.sin_port));
}

Status LoopbackListener::greetForever(std::string_view greeting) {
  for (;;) {
    Descriptor peer;
    peer.handle = ::accept(socket_->handle, nullptr, nullptr);
    if (peer.handle == INVALID_SOCKET) return std::unexpected(lumenstack::lastSystemError("accept"));
    sendAll(peer.handle, greeting);
    ::shutdown(peer.handle, SD_SEND);
  }
}

Result<std::string> readGreeting(const std::string& address, std::uint16_t port) {
  if (Status started = startWinsock(); !started) return std::unexpected(started.error());
  sockaddr_in peer = loopbackAddress(port);
  if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
    return lumenstack::fail("not an IPv4 address: " + address);
  }
  Descriptor socket;
  socket.handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket.handle == INVALID_SOCKET) return std::unexpected(lumenstack::lastSystemError("socket"));
  if (::connect(socket.handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    return std::unexpected(lumenstack::lastSystemError("connect"));
  }
  std::string received;
  char buffer[512];
  for (;;) {
    const int got = ::recv(socket.handle, buffer, sizeof buffer, 0);
    if (got < 0) return std::unexpected(lumenstack::lastSystemError("recv"));
    if (got == 0) return received;
    received.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace standin
