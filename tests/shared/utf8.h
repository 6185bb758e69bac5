// UTF-8 encoding of one code point, for tests that build texts from code points.
#pragma once

#include <cstdint>
#include <string>

namespace lumenstack::test {

// Any value up to U+10FFFF, surrogates included (as their three-byte form): tests need bad texts too.
inline std::string utf8(char32_t rune) {
  std::string out;
  const auto put = [&](std::uint32_t bits) { out.push_back(static_cast<char>(bits & 0xFF)); };
  if (rune < 0x80) {
    put(rune);
  } else if (rune < 0x800) {
    put(0xC0 | (rune >> 6)), put(0x80 | (rune & 0x3F));
  } else if (rune < 0x10000) {
    put(0xE0 | (rune >> 12)), put(0x80 | ((rune >> 6) & 0x3F)), put(0x80 | (rune & 0x3F));
  } else {
    put(0xF0 | (rune >> 18)), put(0x80 | ((rune >> 12) & 0x3F)), put(0x80 | ((rune >> 6) & 0x3F));
    put(0x80 | (rune & 0x3F));
  }
  return out;
}

}  // namespace lumenstack::test
