// Any bytes as the port file's content into publishedEndpoint. Promises:
// - the endpoint is accepted exactly when the reference-trimmed text starts with the 16 bytes
//   "tcp://127.0.0.1:", and then it is that trimmed text;
// - the reference trims the Unicode White_Space characters from both ends, reading the text as UTF-8
//   where each byte outside valid UTF-8 stands alone and is not space.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "launch/port_file.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

bool isWhiteSpace(char32_t r) {
  return (r >= 0x09 && r <= 0x0D) || r == 0x20 || r == 0x85 || r == 0xA0 || r == 0x1680 ||
         (r >= 0x2000 && r <= 0x200A) || r == 0x2028 || r == 0x2029 || r == 0x202F || r == 0x205F || r == 0x3000;
}

std::string_view referenceTrim(std::string_view text) {
  struct Unit {
    std::size_t start, length;
    bool space;
  };
  std::vector<Unit> units;
  for (std::size_t i = 0; i < text.size();) {
    char32_t rune = 0;
    const std::size_t length = decodeUtf8(text.substr(i), rune);
    units.push_back({i, length == 0 ? 1 : length, length != 0 && isWhiteSpace(rune)});
    i += units.back().length;
  }
  std::size_t first = 0, last = units.size();
  while (first < last && units[first].space) ++first;
  while (last > first && units[last - 1].space) --last;
  if (first == last) return {};
  return text.substr(units[first].start, units[last - 1].start + units[last - 1].length - units[first].start);
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  static_assert(publishedEndpointPrefix.size() == 16);
  const std::string_view content = fuzz::asText(data, size);
  const std::string_view trimmed = referenceTrim(content);
  const std::optional<std::string> endpoint = publishedEndpoint(content);
  fuzz::require(endpoint.has_value() == trimmed.starts_with("tcp://127.0.0.1:"));
  fuzz::require(!endpoint || *endpoint == trimmed);
  return 0;
}
