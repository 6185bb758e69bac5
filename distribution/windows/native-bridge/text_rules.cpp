/*
 * Implements the host-id, name and digest form checks over small byte classifiers; each rule tests
 * length first, then every byte.
 */
#include "text_rules.h"

#include <algorithm>

namespace lumenstack::bridge {
namespace {

constexpr std::size_t digestLength = 64;

constexpr bool isNameByte(char c) noexcept { return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '-'; }
constexpr bool isHostIdByte(char c) noexcept { return isNameByte(c) || c == ':'; }
constexpr bool isLowerHexDigit(char c) noexcept { return isAsciiDigit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

bool meetsHostIdRule(std::string_view text) noexcept {
  return !text.empty() && text.size() <= hostIdMaximumLength && std::ranges::all_of(text, isHostIdByte);
}

bool meetsNameRule(std::string_view text, std::size_t maximumLength) noexcept {
  // front() is read only after an empty text has already been refused, so empty input returns
  // false.
  return !text.empty() && text.size() <= maximumLength && isAsciiLetter(text.front()) &&
         std::ranges::all_of(text.substr(1), isNameByte);
}

bool meetsDigestRule(std::string_view text) noexcept {
  // npos from find_first_not_of('0') means every byte is '0', so the all-zero digest is refused.
  return text.size() == digestLength && std::ranges::all_of(text, isLowerHexDigit) &&
         text.find_first_not_of('0') != std::string_view::npos;
}

}  // namespace lumenstack::bridge
