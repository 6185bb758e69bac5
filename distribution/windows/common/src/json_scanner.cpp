/*
 * Implements the byte-level Scanner: every method reads `in_` at `pos_`, moves `pos_` past what it
 * accepts, and on a bad byte returns a fault from invalid, unexpectedEnd or tooDeep with `pos_`
 * still at that byte, so the offset in the message points at it. open, next and key handle
 * punctuation, and both the record decoder and skipValue use them; skipValue walks nested
 * containers with a bit stack instead of recursion. Strings go through scanString in two
 * instantiations: with keep set it resolves escapes and repairs UTF-8 into the output, without it
 * only checks syntax.
 */
#include "json_scanner.h"

#include <array>
#include <cstdint>

#include "lumenstack/json_reader.h"

namespace lumenstack::json::detail {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at `at`, 0 when the byte there starts none. The ranges are those
// of well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Lead bytes 0xC0, 0xC1 and 0xF5 and above fall to the final branch, because they could only
  // start overlong forms or code points above U+10FFFF.
  const unsigned char b0 = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // Narrowing the second byte's range is what rejects overlong forms (after 0xE0 and 0xF0) and
    // surrogates or values past U+10FFFF (after 0xED and 0xF4).
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input counts as invalid; `at` must be below text.size(),
  // which scanString ensures before calling.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// Expects a scalar value no greater than 0x10FFFF. Example: 0xE9 is below 0x800, so it writes
// 0xC0|(0xE9>>6)=0xC3 and then 0x80|(0xE9&0x3F)=0xA9.
void appendUtf8(std::string& out, char32_t rune) {
  const auto put = [&](std::uint32_t bits) { out.push_back(static_cast<char>(bits)); };
  const auto r = static_cast<std::uint32_t>(rune);
  if (r < 0x80) {
    put(r);
  } else if (r < 0x800) {
    put(0xC0 | (r >> 6)), put(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    put(0xE0 | (r >> 12)), put(0x80 | ((r >> 6) & 0x3F)), put(0x80 | (r & 0x3F));
  } else {
    put(0xF0 | (r >> 18)), put(0x80 | ((r >> 12) & 0x3F)), put(0x80 | ((r >> 6) & 0x3F)), put(0x80 | (r & 0x3F));
  }
}

std::string_view describe(Expecting e) {
  switch (e) {
    case Expecting::value: return "looking for beginning of value";
    case Expecting::key: return "looking for beginning of object key string";
    case Expecting::colon: return "after object key";
    case Expecting::memberEnd: return "after object key:value pair";
    case Expecting::elementEnd: return "after array element";
    case Expecting::stringByte: return "in string literal";
    case Expecting::escape: return "in string escape code";
    case Expecting::hexDigit: return "in \\u hexadecimal character escape";
    case Expecting::number: return "in numeric literal";
    case Expecting::literal: return "in literal";
  }
  return "";
}

// A byte as fault descriptions show it: 'x', '\'' or '\xHH'.
std::string showByte(char c) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto b = static_cast<unsigned char>(c);
  // The quote is escaped so the quotes around the shown byte stay unambiguous; a tab, for example,
  // shows as '\x09'.
  if (c == '\'') return "'\\''";
  if (b >= 0x20 && b < 0x7F) return std::string{'\'', c, '\''};
  return std::string{'\'', '\\', 'x', hex[b >> 4], hex[b & 0xF], '\''};
}

// Bytes a string copies as they are. Checking alone need not look at UTF-8, so it passes every byte
// at or above 0x80 too.
template <bool keep>
bool isPlain(char c) {
  const auto b = static_cast<unsigned char>(c);
  // With keep set, bytes at or above 0x80 end the plain run, so scanString validates them one
  // UTF-8 sequence at a time.
  return b >= 0x20 && b != '"' && b != '\\' && (!keep || b < 0x80);
}

}  // namespace

void Scanner::skipSpace() {
  while (!atEnd() && isSpace(in_[pos_])) ++pos_;
}

Result<bool> Scanner::open(std::size_t depth) {
  // Depth is checked before the bracket is consumed, so tooDeep reports the offset of the bracket
  // that went too deep.
  if (depth > maxNestingDepth) return tooDeep();
  // The caller has already seen '{' or '['; any other byte here would be treated as an array.
  const char close = in_[pos_] == '{' ? '}' : ']';
  ++pos_;
  skipSpace();
  // At the end, peek gives NUL, which never equals `close`, so the result is false and the key or
  // value read that follows reports the end.
  if (peek() != close) return false;
  ++pos_;
  return true;
}

Result<bool> Scanner::next(char close) {
  skipSpace();
  if (atEnd()) return unexpectedEnd();
  if (in_[pos_] == close) {
    ++pos_;
    return false;
  }
  // A closer of the wrong kind also lands here; for example, ']' inside an object is reported as
  // invalid after a key:value pair.
  if (in_[pos_] != ',') return invalid(close == '}' ? Expecting::memberEnd : Expecting::elementEnd);
  ++pos_;
  skipSpace();
  return true;
}

Status Scanner::key(std::string* out) {
  if (atEnd()) return unexpectedEnd();
  if (in_[pos_] != '"') return invalid(Expecting::key);
  if (auto s = string(out); !s) return s;
  skipSpace();
  if (atEnd()) return unexpectedEnd();
  if (in_[pos_] != ':') return invalid(Expecting::colon);
  ++pos_;
  skipSpace();
  return {};
}

// A null `out` selects the checking instantiation, which never writes.
Status Scanner::string(std::string* out) { return out != nullptr ? scanString<true>(out) : scanString<false>(nullptr); }

Status Scanner::literal(std::string_view word) {
  for (const char c : word) {
    if (atEnd()) return unexpectedEnd();
    if (in_[pos_] != c) return invalid(Expecting::literal);
    ++pos_;
  }
  return {};
}

// Containers are tracked with one bit per open level (set for an object), so the input's nesting
// never becomes the program's.
Status Scanner::skipValue(std::size_t depth) {
  std::array<std::uint64_t, (maxNestingDepth + 63) / 64> objectBits;
  std::size_t levels = 0;
  for (;;) {
    const char first = peek();
    if (first == '{' || first == '[') {
      // An empty container is a finished value, so it falls through to the unwinding loop below
      // like a scalar does.
      const auto empty = open(depth + levels + 1);
      if (!empty) return std::unexpected(empty.error());
      if (!*empty) {
        const std::uint64_t bit = std::uint64_t{1} << (levels % 64);
        std::uint64_t& word = objectBits[levels / 64];
        word = levels % 64 == 0 ? 0 : word;
        word = first == '{' ? (word | bit) : (word & ~bit);
        ++levels;
        if (first == '{') {
          // After an object opens, its first key is consumed so the top of the loop finds a value.
          if (auto s = key(nullptr); !s) return s;
        }
        continue;
      }
    } else if (auto s = scalar(); !s) {
      return s;
    }
    // After a value: leave the containers it finished, then go on to the next member or element.
    for (;;) {
      // Zero levels means the value handed in is complete; any text after it is left to the
      // caller.
      if (levels == 0) return {};
      // Example: skipping {"a":[1]} at depth 0 sets bit 0 (object) and clears bit 1 (array). After
      // 1, the array bit selects ']', levels drops to 1, then the object bit selects '}' and
      // levels drops to 0.
      const bool inObject = (objectBits[(levels - 1) / 64] >> ((levels - 1) % 64)) & 1u;
      const auto more = next(inObject ? '}' : ']');
      if (!more) return std::unexpected(more.error());
      if (*more) {
        if (inObject) {
          if (auto s = key(nullptr); !s) return s;
        }
        break;
      }
      --levels;
    }
  }
}

Status Scanner::scalar() {
  if (atEnd()) return unexpectedEnd();
  const char first = in_[pos_];
  if (first == '"') return string(nullptr);
  if (first == 't') return literal("true");
  if (first == 'f') return literal("false");
  if (first == 'n') return literal("null");
  if (first == '-' || isDigit(first)) return number();
  return invalid(Expecting::value);
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?; only the form is checked, the value never needed.
Status Scanner::number() {
  if (in_[pos_] == '-') ++pos_;
  // A leading 0 takes no more digits: in "01" the number ends after 0, and the caller then meets
  // '1' as the next byte.
  if (peek() == '0' && !atEnd()) {
    ++pos_;
  } else if (auto s = digits(); !s) {
    return s;
  }
  if (peek() == '.') {
    ++pos_;
    if (auto s = digits(); !s) return s;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (auto s = digits(); !s) return s;
  }
  return {};
}

Status Scanner::digits() {
  if (atEnd()) return unexpectedEnd();
  if (!isDigit(in_[pos_])) return invalid(Expecting::number);
  while (!atEnd() && isDigit(in_[pos_])) ++pos_;
  return {};
}

template <bool keep>
Status Scanner::scanString(std::string* out) {
  ++pos_;
  // Clearing first means a decoded string replaces whatever the member held rather than adding to
  // it.
  if constexpr (keep) out->clear();
  for (;;) {
    const std::size_t runStart = pos_;
    while (!atEnd() && isPlain<keep>(in_[pos_])) ++pos_;
    if constexpr (keep) out->append(in_.substr(runStart, pos_ - runStart));
    if (atEnd()) return unexpectedEnd();
    const auto b = static_cast<unsigned char>(in_[pos_]);
    if (b == '"') {
      ++pos_;
      return {};
    }
    // Control bytes below 0x20 must be escaped inside a JSON string.
    if (b < 0x20) return invalid(Expecting::stringByte);
    if (b == '\\') {
      if (auto s = escape<keep>(out); !s) return s;
      continue;
    }
    // Only reachable with keep set, since checking alone treats high bytes as plain. Each byte
    // that starts no valid sequence becomes its own replacement character.
    if constexpr (keep) {
      const std::size_t length = utf8SequenceLength(in_, pos_);
      out->append(length != 0 ? in_.substr(pos_, length) : replacementCharacter);
      pos_ += length != 0 ? length : 1;
    }
  }
}

template <bool keep>
Status Scanner::escape(std::string* out) {
  ++pos_;
  if (atEnd()) return unexpectedEnd();
  const char c = in_[pos_];
  char plain = 0;
  switch (c) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': break;
    default: return invalid(Expecting::escape);
  }
  ++pos_;
  if (c != 'u') {
    if constexpr (keep) out->push_back(plain);
    return {};
  }
  // Must start at zero, because hex4 shifts each digit in on top of the current value.
  char32_t rune = 0;
  if (auto s = hex4(rune); !s) return s;
  if constexpr (keep) {
    if (rune >= 0xD800 && rune <= 0xDFFF) {
      // Only a high surrogate directly followed by an escaped low one makes a character. Anything else
      // is one U+FFFD, and an escape that follows is read on its own.
      const char32_t low = rune <= 0xDBFF ? lowSurrogateEscape() : 0;
      if (low != 0) {
        rune = 0x10000 + ((rune - 0xD800) << 10) + (low - 0xDC00);
        pos_ += 6;
      } else {
        rune = 0xFFFD;
      }
    }
    appendUtf8(*out, rune);
  }
  return {};
}

Status Scanner::hex4(char32_t& rune) {
  for (int i = 0; i < 4; ++i) {
    if (atEnd()) return unexpectedEnd();
    const int v = hexValue(in_[pos_]);
    if (v < 0) return invalid(Expecting::hexDigit);
    rune = (rune << 4) | static_cast<char32_t>(v);
    ++pos_;
  }
  return {};
}

// The low surrogate written as \uXXXX at the offset, or 0.
char32_t Scanner::lowSurrogateEscape() const {
  // Only looks at the input and never moves the offset; 0 works as "none" because it lies outside
  // the low-surrogate range.
  if (in_.size() - pos_ < 6 || in_[pos_] != '\\' || in_[pos_ + 1] != 'u') return 0;
  char32_t rune = 0;
  for (std::size_t i = pos_ + 2; i < pos_ + 6; ++i) {
    const int v = hexValue(in_[i]);
    if (v < 0) return 0;
    rune = (rune << 4) | static_cast<char32_t>(v);
  }
  return rune >= 0xDC00 && rune <= 0xDFFF ? rune : 0;
}

std::unexpected<Error> Scanner::unexpectedEnd() const { return fail("unexpected end of JSON input"); }

std::unexpected<Error> Scanner::tooDeep() const {
  return fail("exceeded max nesting depth " + std::to_string(maxNestingDepth) + " at offset " + std::to_string(pos_));
}

std::unexpected<Error> Scanner::invalid(Expecting expecting) const {
  const std::string at = " at offset " + std::to_string(pos_);
  // A byte-order mark gets its own message where a value should start; showByte alone would show
  // only its first byte.
  if (expecting == Expecting::value && in_.substr(pos_).starts_with(byteOrderMark)) {
    return fail("invalid byte-order mark" + at);
  }
  return fail("invalid character " + showByte(in_[pos_]) + " " + std::string(describe(expecting)) + at);
}

}  // namespace lumenstack::json::detail
