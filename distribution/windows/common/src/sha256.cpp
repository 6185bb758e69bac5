/*
 * Byte and text helpers around the platform Sha256 class: a string view is hashed as its raw
 * bytes, and a digest is written as lowercase hex, two digits per byte, high nibble first.
 */
#include <cstddef>

#include "lumenstack/sha256.h"

namespace lumenstack {

void Sha256::update(std::string_view bytes) {
  update(std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
}

std::string digestText(const Sha256Digest& digest) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    text.push_back(hexDigits[byte >> 4]);
    text.push_back(hexDigits[byte & 0xF]);
  }
  return text;
}

std::string sha256Text(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return digestText(hash.finish());
}

// True only for exactly length characters, each 0-9 or a-f, so uppercase hex is rejected.
bool isLowerHex(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace lumenstack
