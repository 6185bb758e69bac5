// Text helpers shared by both programs' platform code and the launcher's messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumenstack {

// A double-quoted literal with backslash escapes, as error texts show paths and values: '"' and '\'
// escaped, control and non-printable characters as \a \b \f \n \r \t \v, \xHH, \uHHHH; invalid UTF-8
// bytes as \xHH; other characters unchanged.
[[nodiscard]] std::string quoted(std::string_view text);

// Decodes the UTF-8 sequence at the start of non-empty `text` into `rune` and returns its length; 0 when
// the sequence is invalid, cut short, overlong, a surrogate or beyond U+10FFFF.
[[nodiscard]] std::size_t decodeUtf8(std::string_view text, char32_t& rune);

[[nodiscard]] char asciiUpper(char c);
// Letter-by-letter ASCII upper case.
[[nodiscard]] std::string asciiUpper(std::string_view text);
[[nodiscard]] bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

#ifdef _WIN32
// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid sequences become U+FFFD.
[[nodiscard]] std::wstring widen(std::string_view utf8);
[[nodiscard]] std::string narrow(std::wstring_view utf16);
#endif

}  // namespace lumenstack
