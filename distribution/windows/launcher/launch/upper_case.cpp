/*
 * Upper-cases the letters in UTF-8 text one code point at a time: each sequence is decoded, mapped
 * by ASCII rules or a table of runs, and re-encoded. Each invalid byte becomes one U+FFFD, so the
 * output is well-formed UTF-8. The output can differ in byte length from the input.
 */
#include "launch/upper_case.h"

#include <algorithm>

namespace lumenstack {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Decodes the sequence at the start of `text` into `rune` and returns its length; an invalid or cut
// sequence gives U+FFFD and a length of 1, as a decoder that resynchronises byte by byte does.
std::size_t decodeOne(std::string_view text, char32_t& rune) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    rune = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    // For example, lead 0xC3 gives length 2 and payload 0x03. Followed by 0xA9, the loop yields
    // (0x03 << 6) | 0x29 = 0xE9.
    length = 2, rune = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, rune = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, rune = lead & 0x07u, least = 0x10000;
  }
  // Stray continuation bytes and leads of 0xF8 and above leave the length at 0, so they fall
  // through as invalid.
  bool valid = length != 0 && text.size() >= length;
  for (std::size_t i = 1; valid && i < length; ++i) {
    valid = (byteAt(i) & 0xC0) == 0x80;
    rune = (rune << 6) | (byteAt(i) & 0x3Fu);
  }
  // `least` rejects overlong forms; for example, C0 80 decodes to 0, which is below 0x80.
  // Surrogates and values above U+10FFFF are refused as well.
  if (!valid || rune < least || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) {
    rune = replacementCharacter;
    return 1;
  }
  return length;
}

void encodeOne(char32_t rune, std::string& out) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(static_cast<unsigned char>(bits))); };
  if (rune < 0x80) {
    put(rune);
  } else if (rune < 0x800) {
    put(0xC0 | (rune >> 6));
    put(0x80 | (rune & 0x3F));
  } else if (rune < 0x10000) {
    put(0xE0 | (rune >> 12));
    put(0x80 | ((rune >> 6) & 0x3F));
    put(0x80 | (rune & 0x3F));
  } else {
    put(0xF0 | (rune >> 18));
    put(0x80 | ((rune >> 12) & 0x3F));
    put(0x80 | ((rune >> 6) & 0x3F));
    put(0x80 | (rune & 0x3F));
  }
}

char32_t upperCaseOf(char32_t rune) {
  // ASCII letters are handled directly: 'a' through 'z' drop by 32, and every other ASCII
  // character is kept.
  if (rune < 0x80) return rune >= 'a' && rune <= 'z' ? rune - ('a' - 'A') : rune;
  const auto runs = detail::upperCaseRuns();
  // lower_bound needs the runs in ascending order of `last`, and it finds the first run ending at
  // or after `rune`. The rune maps only if it lies inside that run at a multiple of `stride` from
  // `first`. The offset is added as a signed value, so it may lower the code point.
  const auto run = std::lower_bound(runs.begin(), runs.end(), rune,
                                    [](const detail::UpperCaseRun& r, char32_t c) { return r.last < c; });
  if (run == runs.end() || rune < run->first || (rune - run->first) % run->stride != 0) return rune;
  return static_cast<char32_t>(static_cast<std::int32_t>(rune) + run->offset);
}

}  // namespace

std::string upperCaseLetters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t rune = 0;
    const std::size_t length = decodeOne(text, rune);
    encodeOne(upperCaseOf(rune), out);
    // Advancing by the decoded length means an invalid byte consumes one byte, and decoding
    // resumes at the next byte.
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace lumenstack
