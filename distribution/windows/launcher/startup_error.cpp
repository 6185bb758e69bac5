/*
 * Formats the two-line startup error report, trimming white space from both ends of the error
 * text. The trimming works on raw UTF-8 bytes: ASCII white space is one byte, and the listed
 * Unicode spaces are matched by their encoded sequences. Trailing white space is found by testing
 * the last one to three bytes.
 */
#include "startup_error.h"

namespace lumenstack {
namespace {

// Length of a white-space character at the start of `text` (ASCII or Unicode White_Space), else 0.
std::size_t leadingSpaceLength(std::string_view text) {
  // These are the UTF-8 encodings of non-ASCII white space, each two or three bytes long.
  static constexpr std::string_view unicodeSpaces[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  if (!text.empty() && std::string_view(" \t\n\v\f\r").find(text[0]) != std::string_view::npos) return 1;
  for (const std::string_view space : unicodeSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailingSpaceLength(std::string_view text) {
  // A UTF-8 white-space character is at most three bytes long.
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    if (leadingSpaceLength(text.substr(text.size() - length)) == length) return length;
  }
  return 0;
}

std::string_view trimSpace(std::string_view text) {
  while (const std::size_t n = leadingSpaceLength(text)) text.remove_prefix(n);
  while (const std::size_t n = trailingSpaceLength(text)) text.remove_suffix(n);
  return text;
}

}  // namespace

std::string startupErrorLines(std::string_view errorText) {
  std::string_view text = trimSpace(errorText);
  // Text made only of white space, or no text at all, ends up here.
  if (text.empty()) text = "unknown launch failure";
  std::string lines = "Lumenstack startup error: ";
  lines.append(text).append("\n").append(recoveryLine).append("\n");
  return lines;
}

}  // namespace lumenstack
