/*
 * Upper-cases Unicode text one code point at a time. upperCaseLetter maps a code point with plain
 * arithmetic below 0x80, and above that with a binary search over the sorted runs from
 * detail::upperCaseRuns. upperCaseLetters decodes UTF-8 with decodeUtf8, maps each code point and
 * re-encodes it with encodeOne, so the output's byte count can differ from the input's.
 */
#include "lumenstack/upper_case.h"

#include <algorithm>

#include "lumenstack/text.h"

namespace lumenstack {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// The range picks one to four bytes; for example 0xE9 (below 0x800) gives 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9.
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

}  // namespace

char32_t upperCaseLetter(char32_t rune) {
  if (rune < 0x80) return rune >= 'a' && rune <= 'z' ? rune - ('a' - 'A') : rune;
  const auto runs = detail::upperCaseRuns();
  // Finds the first run whose last is at or above the rune, which needs the runs to be sorted by
  // last.
  const auto run = std::lower_bound(runs.begin(), runs.end(), rune,
                                    [](const detail::UpperCaseRun& r, char32_t c) { return r.last < c; });
  // A run covers the rune only from its first point onward and only at whole strides, so with
  // stride 2 every other code point of the range is mapped and the rest come back unchanged.
  if (run == runs.end() || rune < run->first || (rune - run->first) % run->stride != 0) return rune;
  return static_cast<char32_t>(static_cast<std::int32_t>(rune) + run->offset);
}

std::string upperCaseLetters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    // An invalid byte counts alone, as a decoder that resynchronises byte by byte takes it.
    char32_t rune = replacementCharacter;
    const std::size_t length = decodeUtf8(text, rune);
    encodeOne(length == 0 ? replacementCharacter : upperCaseLetter(rune), out);
    // An undecodable sequence (length 0) was written as U+FFFD and advances by exactly one byte,
    // so the loop always moves on.
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

}  // namespace lumenstack
