// Loopback TCP for the stand-ins: the interpreter listens on 127.0.0.1 and greets whoever connects; the
// editor connects to the published endpoint and reads the greeting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lumenstack/error.h"

namespace standin {

class LoopbackListener {
 public:
  // Listens on 127.0.0.1 on a port the system chooses.
  [[nodiscard]] static lumenstack::Result<LoopbackListener> open();
  LoopbackListener(LoopbackListener&&) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) noexcept;
  ~LoopbackListener();

  [[nodiscard]] std::uint16_t port() const;
  // Accepts connections one after another, sends each the greeting and closes it; returns only when
  // accepting fails.
  [[nodiscard]] lumenstack::Status greetForever(std::string_view greeting);

 private:
  struct Socket;
  explicit LoopbackListener(std::unique_ptr<Socket> socket, std::uint16_t port);
  std::unique_ptr<Socket> socket_;
  std::uint16_t port_ = 0;
};

// Connects to an IPv4 address and port and reads until the peer closes.
[[nodiscard]] lumenstack::Result<std::string> readGreeting(const std::string& address, std::uint16_t port);

}  // namespace standin
