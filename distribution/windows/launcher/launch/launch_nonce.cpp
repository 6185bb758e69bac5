/*
 * Turns 16 bytes from the secure random source into the launch nonce's 32 lowercase hexadecimal
 * digits.
 */
#include "launch/launch_nonce.h"

#include "lumenstack/random.h"

namespace lumenstack {

std::string launchNonceText(const LaunchNonceBytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::byte b : bytes) {
    const auto value = std::to_integer<unsigned>(b);
    text.push_back(digits[value >> 4]);
    // For example, byte 0x3A gives '3' from the high nibble, then 'a' from the low one.
    text.push_back(digits[value & 0xFu]);
  }
  return text;
}

Result<std::string> drawLaunchNonce() {
  LaunchNonceBytes bytes{};
  // On a failed fill the bytes are never turned into text, and the random source's error is
  // returned as it is.
  if (Status filled = fillSecureRandom(bytes); !filled) return std::unexpected(filled.error());
  return launchNonceText(bytes);
}

}  // namespace lumenstack
