// SHA-256 through the platform's provider (CNG on Windows, OpenSSL libcrypto on POSIX).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lumenstack {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::span<const std::byte> bytes);
  void update(std::string_view bytes);
  // The digest of everything given since construction; the object is then spent.
  [[nodiscard]] Sha256Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// 64 lowercase hexadecimal characters, two per byte, high nibble first.
[[nodiscard]] std::string digestText(const Sha256Digest& digest);
[[nodiscard]] std::string sha256Text(std::string_view bytes);
// True for exactly `length` characters from 0-9 and a-f.
[[nodiscard]] bool isLowerHex(std::string_view text, std::size_t length);

}  // namespace lumenstack
