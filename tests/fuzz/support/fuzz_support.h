// What every fuzz target shares: a broken promise aborts, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace lumenstack::fuzz {

inline void require(bool promise) {
  if (!promise) std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every NUL byte: "a\0\0b" => {"a", "", "b"}; "" => {}.
inline std::vector<std::string> splitAtNul(std::string_view input) {
  std::vector<std::string> parts;
  if (input.empty()) return parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\0', start);
    parts.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace lumenstack::fuzz
