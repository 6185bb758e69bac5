/*
 * Builds the listener and greeting reader on the per-OS calls in os. LoopbackListener owns its
 * listening socket and closes it when destroyed, and readGreeting connects and joins received
 * chunks until the peer closes.
 */
#include "loopback.h"

#include <utility>

namespace standin {
namespace {

// Closes the socket when it goes out of scope.
class ScopedSocket {
 public:
  explicit ScopedSocket(std::intptr_t socket) : socket_(socket) {}
  ScopedSocket(const ScopedSocket&) = delete;
  ScopedSocket& operator=(const ScopedSocket&) = delete;
  ~ScopedSocket() { os::closeSocket(socket_); }
  [[nodiscard]] std::intptr_t get() const { return socket_; }

 private:
  std::intptr_t socket_;
};

}  // namespace

lumenstack::Result<LoopbackListener> LoopbackListener::open() {
  // Zero asks the system for a port, and listenOnLoopback writes the chosen one back here.
  std::uint16_t port = 0;
  const lumenstack::Result<std::intptr_t> socket = os::listenOnLoopback(port);
  if (!socket) return std::unexpected(socket.error());
  return LoopbackListener(*socket, port);
}

// Leaving noSocket in the source makes its destructor's closeSocket do nothing, so only one owner
// closes the socket.
LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : socket_(std::exchange(other.socket_, os::noSocket)), port_(other.port_) {}

LoopbackListener::~LoopbackListener() { os::closeSocket(socket_); }

lumenstack::Status LoopbackListener::greetForever(std::string_view greeting) {
  for (;;) {
    const lumenstack::Result<std::intptr_t> peer = os::acceptConnection(socket_);
    if (!peer) return std::unexpected(peer.error());
    // Each connection closes at the end of its iteration, after the whole greeting is sent.
    const ScopedSocket connection(*peer);
    os::sendAll(connection.get(), greeting);
  }
}

lumenstack::Result<std::string> readGreeting(std::uint16_t port) {
  const lumenstack::Result<std::intptr_t> connected = os::connectToLoopback(port);
  if (!connected) return std::unexpected(connected.error());
  const ScopedSocket connection(*connected);
  std::string received;
  char buffer[512];
  for (;;) {
    const lumenstack::Result<std::size_t> got = os::receive(connection.get(), buffer, sizeof buffer);
    if (!got) return std::unexpected(got.error());
    // Zero bytes means the peer closed, so the collected text is complete.
    if (*got == 0) return received;
    received.append(buffer, *got);
  }
}

}  // namespace standin
