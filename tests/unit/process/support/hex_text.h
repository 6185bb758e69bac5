// Bytes as lowercase hexadecimal, two digits a byte: how the helper child reports arguments and
// environment entries so that blanks, line ends and non-ASCII compare exactly.
#pragma once

#include <string>
#include <string_view>

namespace lumenstack::testing {

[[nodiscard]] inline std::string hexOf(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

}  // namespace lumenstack::testing
