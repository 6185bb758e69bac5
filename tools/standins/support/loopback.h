// Loopback TCP for the stand-ins: the interpreter listens on 127.0.0.1 and greets whoever connects; the
// editor connects to the published endpoint and reads the greeting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lumenstack/error.h"

namespace standin {

class LoopbackListener {
 public:
  // Listens on 127.0.0.1 on a port the system chooses.
  [[nodiscard]] static lumenstack::Result<LoopbackListener> open();
  LoopbackListener(LoopbackListener&& other) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) = delete;
  ~LoopbackListener();

  [[nodiscard]] std::uint16_t port() const { return port_; }
  // Accepts connections one after another, sends each the greeting and closes it; returns only when
  // accepting fails.
  [[nodiscard]] lumenstack::Status greetForever(std::string_view greeting);

 private:
  LoopbackListener(std::intptr_t socket, std::uint16_t port) : socket_(socket), port_(port) {}
  std::intptr_t socket_;
  std::uint16_t port_;
};

// Connects to 127.0.0.1 at the port and reads until the peer closes.
[[nodiscard]] lumenstack::Result<std::string> readGreeting(std::uint16_t port);

// The socket calls underneath, one per-OS file each (BSD sockets; Winsock). A socket is an integer
// handle; noSocket marks none.
namespace os {
inline constexpr std::intptr_t noSocket = -1;
// A socket listening on 127.0.0.1 at a port the system chooses, and that port.
[[nodiscard]] lumenstack::Result<std::intptr_t> listenOnLoopback(std::uint16_t& port);
[[nodiscard]] lumenstack::Result<std::intptr_t> connectToLoopback(std::uint16_t port);
[[nodiscard]] lumenstack::Result<std::intptr_t> acceptConnection(std::intptr_t listener);
// Sends every byte; stops quietly when the peer has gone.
void sendAll(std::intptr_t socket, std::string_view bytes);
// Up to `capacity` bytes into `buffer`; 0 when the peer has closed.
[[nodiscard]] lumenstack::Result<std::size_t> receive(std::intptr_t socket, char* buffer, std::size_t capacity);
void closeSocket(std::intptr_t socket);
}  // namespace os

}  // namespace standin
