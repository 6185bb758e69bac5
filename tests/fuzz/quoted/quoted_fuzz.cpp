// Any bytes through quoted(), the %q form of error texts. Promises:
// - the output is '"', then printable ASCII and printable non-ASCII characters as valid UTF-8, then '"';
//   no control character, no C1 character and no lone '"' in between;
// - unquoting by the escape rules (\a \b \f \n \r \t \v \\ \" \xHH \uHHHH \UHHHHHHHH) gives the input
//   back byte for byte;
// - each byte that is not part of valid UTF-8 shows as its own \xHH, and only such bytes and ASCII
//   controls use \x: that is the documented form, so the invalid bytes are told apart from U+FFFD
//   ("\xff" and "\uFFFD" differ).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "lumenstack/text.h"
#include "utf8.h"

namespace lumenstack {
namespace {

using fuzz::require;

std::optional<std::uint32_t> hexValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;  // the output uses lower-case hexadecimal only
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// The input back from the literal, checking its form on the way; nullopt for any form fault.
std::optional<std::string> unquote(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  while (!body.empty()) {
    const auto c = static_cast<unsigned char>(body[0]);
    if (c == '"' || c < 0x20 || c == 0x7F) return std::nullopt;
    if (c >= 0x80) {
      char32_t rune = 0;
      const std::size_t length = decodeUtf8(body, rune);
      if (length == 0 || rune <= 0xA0) return std::nullopt;  // invalid, or a C1 control or NBSP shown raw
      out.append(body.substr(0, length));
      body.remove_prefix(length);
      continue;
    }
    if (c != '\\') {
      out.push_back(body[0]);
      body.remove_prefix(1);
      continue;
    }
    if (body.size() < 2) return std::nullopt;
    const char kind = body[1];
    const std::string_view simple = "a\ab\bf\fn\nr\rt\tv\v\\\\\"\"";
    if (const std::size_t at = simple.find(kind); at != std::string_view::npos && at % 2 == 0) {
      out.push_back(simple[at + 1]);
      body.remove_prefix(2);
      continue;
    }
    const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (digits == 0 || body.size() < 2 + digits) return std::nullopt;
    const std::optional<std::uint32_t> value = hexValue(body.substr(2, digits));
    if (!value) return std::nullopt;
    if (kind == 'x') {
      out.push_back(static_cast<char>(*value));
    } else {
      if (*value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
      if (kind == 'U' && *value <= 0xFFFF) return std::nullopt;
      out += test::utf8(static_cast<char32_t>(*value));
    }
    body.remove_prefix(2 + digits);
  }
  return out;
}

// How many \x escapes the documented form has: one per byte outside valid UTF-8, one per ASCII
// control other than \a \b \f \n \r \t \v, and one for DEL.
std::size_t expectedHexEscapes(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    char32_t rune = 0;
    const std::size_t length = decodeUtf8(text, rune);
    if (length == 0) {
      ++count;
      text.remove_prefix(1);
      continue;
    }
    if ((rune < 0x20 && std::string_view("\a\b\f\n\r\t\v").find(static_cast<char>(rune)) == std::string_view::npos) ||
        rune == 0x7F) {
      ++count;
    }
    text.remove_prefix(length);
  }
  return count;
}

std::size_t hexEscapes(std::string_view literal) {
  std::size_t count = 0;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] == '\\') {
      count += literal[i + 1] == 'x';
      ++i;
    }
  }
  return count;
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  const std::string_view input = fuzz::asText(data, size);
  const std::string literal = quoted(input);
  const std::optional<std::string> back = unquote(literal);
  require(back && *back == input);
  require(hexEscapes(literal) == expectedHexEscapes(input));
  return 0;
}
