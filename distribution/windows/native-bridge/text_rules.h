// The byte rules of the presentation contract's texts. ASCII only: a byte of 128 or above fails every
// rule. The rules look at form only, never at what a text identifies.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumenstack::bridge {

[[nodiscard]] constexpr bool isAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
[[nodiscard]] constexpr bool isAsciiLetter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline constexpr std::size_t hostIdMaximumLength = 160;
inline constexpr std::size_t contextIdMaximumLength = 120;
inline constexpr std::size_t scopeMaximumLength = 160;
inline constexpr std::size_t subjectMaximumLength = 160;

// 1 to 160 bytes of A-Z a-z 0-9 . _ : - in any order ("01:lab-host" holds).
[[nodiscard]] bool meetsHostIdRule(std::string_view text) noexcept;
// 1 to maximumLength bytes: a letter, then A-Z a-z 0-9 . _ - (no colon; "9lives" and "a:b" fail).
[[nodiscard]] bool meetsNameRule(std::string_view text, std::size_t maximumLength) noexcept;
// Exactly 64 of 0-9 a-f, not all "0": upper-case hexadecimal fails.
[[nodiscard]] bool meetsDigestRule(std::string_view text) noexcept;

}  // namespace lumenstack::bridge
