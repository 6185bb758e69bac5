/*
 * UTF-8 decoding, display quoting and ASCII-only case helpers. quoted walks the text one decoded
 * character at a time through decodeUtf8. It copies readable characters unchanged and escapes
 * quotes, backslashes and C control letters with a backslash. Other invisible or misleading
 * characters, and bytes that do not decode, become hex escapes written by appendHex.
 */
#include "lumenstack/text.h"

#include <cstdint>

namespace lumenstack {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

}  // namespace

// Returns the byte length of the UTF-8 sequence at the start of text, with its code point in rune.
// It returns 0 for a bad lead byte, a cut-off sequence, a bad continuation byte, an overlong form,
// a surrogate or a value above U+10FFFF. The text must not be empty, since byte(0) is read
// unchecked.
std::size_t decodeUtf8(std::string_view text, char32_t& rune) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    rune = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, rune = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, rune = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, rune = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    rune = (rune << 6) | (byte(i) & 0x3Fu);
  }
  // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it gives 0.
  if (rune < min || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) return 0;
  return length;
}

namespace {

// Characters that read as nothing, or as something else, on a terminal: controls, spaces other than
// the ASCII blank, format characters, private-use characters and noncharacters. They are shown as
// escapes so that a quoted path says exactly what it holds. (Unassigned code points are not told
// apart: that needs the Unicode tables, and they show as the replacement glyph anyway.)
bool isShownAsEscape(char32_t r) {
  if (r < 0x20 || r == 0x7F || (r >= 0x80 && r <= 0xA0) || r == 0xAD) return true;
  if (r < 0x600) return false;
  constexpr struct {
    char32_t first, last;
  } ranges[] = {
      {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},       {0x1680, 0x1680},
      {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},     {0x2066, 0x206F},
      {0x3000, 0x3000},   {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},     {0xFFF9, 0xFFFB},
      {0x110BD, 0x110BD}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},   {0xE0020, 0xE007F},
      {0xF0000, 0x10FFFF},
  };
  for (const auto& range : ranges) {
    if (r >= range.first && r <= range.last) return true;
  }
  // For example 0x1FFFF & 0xFFFE is 0xFFFE, so the last two code points of plane 1 are escaped
  // too.
  return (r & 0xFFFE) == 0xFFFE;  // U+FFFE, U+FFFF and their twins in every plane
}

void appendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(hexDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  while (!text.empty()) {
    char32_t rune = 0;
    const std::size_t length = decodeUtf8(text, rune);
    // Only the one bad byte is written as \x plus two digits and skipped, and decoding resumes at
    // the next byte: a lone 0xFF gives \xff.
    if (length == 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    switch (rune) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (!isShownAsEscape(rune)) {
          out.append(text.substr(0, length));
        } else if (rune < 0x80) {
          out += "\\x";
          appendHex(out, static_cast<std::uint32_t>(rune), 2);
        } else if (rune <= 0xFFFF) {
          out += "\\u";
          appendHex(out, static_cast<std::uint32_t>(rune), 4);
        } else {
          out += "\\U";
          appendHex(out, static_cast<std::uint32_t>(rune), 8);
        }
    }
    text.remove_prefix(length);
  }
  out.push_back('"');
  return out;
}

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

// Only a to z are folded, so any other byte, including each byte of a non-ASCII character, must
// match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace lumenstack
