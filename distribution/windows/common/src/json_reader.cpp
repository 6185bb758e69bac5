// One pass over the bytes. Values of declared fields are decoded where they stand; every other value
// is checked by an iterative scanner, so deep input never becomes deep recursion: the decoder recurses
// only as far as the record tables nest.
#include "lumenstack/json_reader.h"

#include <array>
#include <cstdint>

#include "lumenstack/text.h"

namespace lumenstack::json {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at `at`, 0 when the byte there starts none. The ranges are
// Unicode's well-formed table: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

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

// Equal under simple case folding. Declared keys are ASCII; the only non-ASCII characters that fold
// to ASCII letters are U+212A KELVIN SIGN (k) and U+017F LATIN SMALL LETTER LONG S (s).
bool equalFold(std::string_view input, std::string_view declared) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (; i < input.size() && j < declared.size(); ++j) {
    const char want = asciiLower(declared[j]);
    if (static_cast<unsigned char>(input[i]) < 0x80) {
      if (asciiLower(input[i]) != want) return false;
      i += 1;
    } else if (input.substr(i, 3) == "\xE2\x84\xAA" && want == 'k') {
      i += 3;
    } else if (input.substr(i, 2) == "\xC5\xBF" && want == 's') {
      i += 2;
    } else {
      return false;
    }
  }
  return i == input.size() && j == declared.size();
}

const Field* findField(const RecordTable& table, std::string_view key) {
  for (const Field& f : table.fields) {
    if (f.key == key) return &f;
  }
  for (const Field& f : table.fields) {
    if (equalFold(key, f.key)) return &f;
  }
  return nullptr;
}

// The declared keys from the top-level record down to a value, for fault descriptions only.
struct Scope {
  std::string_view key;
  const Scope* parent;
};

// "windows_identity.icon_path"
std::string pathOf(const Scope* scope) {
  std::vector<std::string_view> keys;
  for (; scope != nullptr; scope = scope->parent) keys.push_back(scope->key);
  std::string path;
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    if (!path.empty()) path.push_back('.');
    path.append(*k);
  }
  return path;
}

std::string memberPath(const Scope* scope, std::string_view key) {
  return scope == nullptr ? std::string(key) : pathOf(scope) + "." + std::string(key);
}

// Where a byte was met that does not belong, as the fault description says it.
enum class Expecting { value, key, colon, memberEnd, elementEnd, stringByte, escape, hexDigit, number, literal };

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
  if (c == '\'') return "'\\''";
  if (b >= 0x20 && b < 0x7F) return std::string{'\'', c, '\''};
  return std::string{'\'', '\\', 'x', hex[b >> 4], hex[b & 0xF], '\''};
}

// The JSON type of a value by its first byte; only asked about values that were scanned successfully.
std::string_view typeName(char first) {
  switch (first) {
    case '{': return "object";
    case '[': return "array";
    case '"': return "string";
    case 't':
    case 'f': return "boolean";
    case 'n': return "null";
    default: return "number";
  }
}

class Decoder {
 public:
  Decoder(std::string_view input, UndeclaredKeys undeclared) : in_(input), undeclared_(undeclared) {}

  Result<std::size_t> decodeTop(const RecordTable& table, void* record) {
    skipSpace();
    if (atEnd()) return unexpectedEnd();
    const char first = in_[pos_];
    Status status;
    if (first == '{') {
      status = decodeObject(table, record, 1, nullptr);
    } else if (first == 'n') {
      status = literal("null");
    } else {
      status = skipValue(0);
      if (status) status = fail(std::string(table.name) + " must be an object, not " + std::string(typeName(first)));
    }
    if (!status) return std::unexpected(status.error());
    return pos_;
  }

 private:
  // `depth` is the nesting of the object itself, counting every enclosing object and array.
  Status decodeObject(const RecordTable& table, void* record, std::size_t depth, const Scope* scope) {
    return members(depth, [&]() -> Status {
      const Field* f = findField(table, key_);
      if (f == nullptr) {
        if (undeclared_ == UndeclaredKeys::reject) return fail("unknown field " + lumenstack::quoted(memberPath(scope, key_)));
        return skipValue(depth);
      }
      const Scope here{f->key, scope};
      return decodeField(*f, f->member(record), depth, &here);
    });
  }

  // `depth` counts the containers around the value.
  Status decodeField(const Field& f, void* member, std::size_t depth, const Scope* scope) {
    if (atEnd()) return unexpectedEnd();
    const char first = in_[pos_];
    switch (f.kind) {
      case FieldKind::text:
        if (first == '"') return string<true>(static_cast<std::string*>(member));
        if (first == 'n') return literal("null");
        return wrongType(depth, pathOf(scope), "a string");
      case FieldKind::flag:
        if (first == 't' || first == 'f') {
          *static_cast<bool*>(member) = first == 't';
          return literal(first == 't' ? "true" : "false");
        }
        if (first == 'n') return literal("null");
        return wrongType(depth, pathOf(scope), "true or false");
      case FieldKind::textList:
        if (first == '[') return decodeList(*static_cast<TextList*>(member), depth + 1, scope);
        if (first == 'n') {
          static_cast<TextList*>(member)->clear();
          return literal("null");
        }
        return wrongType(depth, pathOf(scope), "an array of strings");
      case FieldKind::textMap:
        if (first == '{') return decodeMap(*static_cast<TextMap*>(member), depth + 1, scope);
        if (first == 'n') {
          static_cast<TextMap*>(member)->clear();
          return literal("null");
        }
        return wrongType(depth, pathOf(scope), "an object of strings");
      case FieldKind::record:
        if (first == '{') return decodeObject(*f.nested, member, depth + 1, scope);
        if (first == 'n') return literal("null");
        return wrongType(depth, pathOf(scope), "an object");
    }
    return fail("field " + lumenstack::quoted(pathOf(scope)) + " has no kind");
  }

  // A later list replaces an earlier one; null elements read as "".
  Status decodeList(TextList& list, std::size_t depth, const Scope* scope) {
    if (depth > maxNestingDepth) return tooDeep();
    ++pos_;
    list.clear();
    skipSpace();
    if (!atEnd() && in_[pos_] == ']') {
      ++pos_;
      return {};
    }
    for (;;) {
      if (atEnd()) return unexpectedEnd();
      const char first = in_[pos_];
      if (first == '"') {
        if (auto s = string<true>(&list.emplace_back()); !s) return s;
      } else if (first == 'n') {
        if (auto s = literal("null"); !s) return s;
        list.emplace_back();
      } else {
        return wrongType(depth, pathOf(scope) + "[" + std::to_string(list.size()) + "]", "a string");
      }
      skipSpace();
      if (atEnd()) return unexpectedEnd();
      if (in_[pos_] == ']') {
        ++pos_;
        return {};
      }
      if (in_[pos_] != ',') return invalid(Expecting::elementEnd);
      ++pos_;
      skipSpace();
    }
  }

  // A later map is applied on top of an earlier one; a null member value reads as "".
  Status decodeMap(TextMap& map, std::size_t depth, const Scope* scope) {
    return members(depth, [&]() -> Status {
      if (atEnd()) return unexpectedEnd();
      const char first = in_[pos_];
      if (first != '"' && first != 'n') return wrongType(depth, memberPath(scope, key_), "a string");
      std::string& slot = map[key_];
      if (first == 'n') {
        slot.clear();
        return literal("null");
      }
      return string<true>(&slot);
    });
  }

  // Walks the members of the object at pos_, leaving each key in key_ and pos_ at its value for
  // `onValue`, which must consume the value.
  template <class OnValue>
  Status members(std::size_t depth, OnValue onValue) {
    if (depth > maxNestingDepth) return tooDeep();
    ++pos_;
    skipSpace();
    if (!atEnd() && in_[pos_] == '}') {
      ++pos_;
      return {};
    }
    for (;;) {
      if (auto s = key(&key_); !s) return s;
      if (auto s = onValue(); !s) return s;
      skipSpace();
      if (atEnd()) return unexpectedEnd();
      if (in_[pos_] == '}') {
        ++pos_;
        return {};
      }
      if (in_[pos_] != ',') return invalid(Expecting::memberEnd);
      ++pos_;
      skipSpace();
    }
  }

  // An object key and its colon; pos_ ends at the value. `out` null only checks the key.
  Status key(std::string* out) {
    if (atEnd()) return unexpectedEnd();
    if (in_[pos_] != '"') return invalid(Expecting::key);
    if (auto s = out != nullptr ? string<true>(out) : string<false>(nullptr); !s) return s;
    skipSpace();
    if (atEnd()) return unexpectedEnd();
    if (in_[pos_] != ':') return invalid(Expecting::colon);
    ++pos_;
    skipSpace();
    return {};
  }

  // A value of the wrong type: its syntax is checked first, so a malformed value reports the syntax
  // fault, as when it is skipped.
  Status wrongType(std::size_t depth, const std::string& path, std::string_view want) {
    const char first = in_[pos_];
    if (auto s = skipValue(depth); !s) return s;
    return fail("field " + lumenstack::quoted(path) + " must be " + std::string(want) + ", not " + std::string(typeName(first)));
  }

  // Checks and passes over one value of any shape. Containers are walked with an explicit stack of
  // one bit per open container (set for an object), never by recursion.
  Status skipValue(std::size_t depth) {
    std::array<std::uint64_t, (maxNestingDepth + 63) / 64> objectBits;
    std::size_t open = 0;
    const auto isObject = [&](std::size_t level) { return (objectBits[level / 64] >> (level % 64)) & 1u; };
    for (;;) {
      if (atEnd()) return unexpectedEnd();
      const char first = in_[pos_];
      if (first == '{' || first == '[') {
        if (depth + open + 1 > maxNestingDepth) return tooDeep();
        const std::uint64_t bit = std::uint64_t{1} << (open % 64);
        std::uint64_t& word = objectBits[open / 64];
        word = open % 64 == 0 ? 0 : word;
        word = first == '{' ? (word | bit) : (word & ~bit);
        ++open;
        ++pos_;
        skipSpace();
        const char close = first == '{' ? '}' : ']';
        if (atEnd() || in_[pos_] != close) {
          if (first == '{') {
            if (auto s = key(nullptr); !s) return s;
          }
          continue;
        }
        ++pos_;
        --open;
      } else if (auto s = scalar(); !s) {
        return s;
      }
      // After a value: close finished containers, then find the next member or element.
      for (;;) {
        if (open == 0) return {};
        skipSpace();
        if (atEnd()) return unexpectedEnd();
        const bool inObject = isObject(open - 1);
        const char c = in_[pos_];
        if (c == (inObject ? '}' : ']')) {
          ++pos_;
          --open;
          continue;
        }
        if (c != ',') return invalid(inObject ? Expecting::memberEnd : Expecting::elementEnd);
        ++pos_;
        skipSpace();
        if (inObject) {
          if (auto s = key(nullptr); !s) return s;
        }
        break;
      }
    }
  }

  Status scalar() {
    const char first = in_[pos_];
    if (first == '"') return string<false>(nullptr);
    if (first == 't') return literal("true");
    if (first == 'f') return literal("false");
    if (first == 'n') return literal("null");
    if (first == '-' || isDigit(first)) return number();
    return invalid(Expecting::value);
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?; the value itself is never needed.
  Status number() {
    if (in_[pos_] == '-') ++pos_;
    if (atEnd()) return unexpectedEnd();
    if (in_[pos_] == '0') {
      ++pos_;
    } else if (isDigit(in_[pos_])) {
      skipDigits();
    } else {
      return invalid(Expecting::number);
    }
    if (!atEnd() && in_[pos_] == '.') {
      ++pos_;
      if (auto s = digits(); !s) return s;
    }
    if (!atEnd() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      ++pos_;
      if (!atEnd() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
      if (auto s = digits(); !s) return s;
    }
    return {};
  }

  Status digits() {
    if (atEnd()) return unexpectedEnd();
    if (!isDigit(in_[pos_])) return invalid(Expecting::number);
    skipDigits();
    return {};
  }

  void skipDigits() {
    while (!atEnd() && isDigit(in_[pos_])) ++pos_;
  }

  Status literal(std::string_view word) {
    for (const char c : word) {
      if (atEnd()) return unexpectedEnd();
      if (in_[pos_] != c) return invalid(Expecting::literal);
      ++pos_;
    }
    return {};
  }

  // The string at pos_. With `keep` its decoded text replaces *out: escapes resolved, surrogate pairs
  // combined, lone surrogate escapes and each invalid UTF-8 byte turned into U+FFFD.
  template <bool keep>
  Status string(std::string* out) {
    ++pos_;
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
      if (b < 0x20) return invalid(Expecting::stringByte);
      if (b == '\\') {
        if (auto s = escape<keep>(out); !s) return s;
        continue;
      }
      if constexpr (keep) {
        const std::size_t length = utf8SequenceLength(in_, pos_);
        out->append(length != 0 ? in_.substr(pos_, length) : replacementCharacter);
        pos_ += length != 0 ? length : 1;
      }
    }
  }

  // Bytes copied as they are: without `keep`, any byte at or above 0x80 too, since only decoding
  // needs to look at UTF-8.
  template <bool keep>
  static bool isPlain(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b != '"' && b != '\\' && (!keep || b < 0x80);
  }

  template <bool keep>
  Status escape(std::string* out) {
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
    char32_t rune = 0;
    if (auto s = hex4(rune); !s) return s;
    if constexpr (keep) {
      if (rune >= 0xD800 && rune <= 0xDFFF) {
        // Only a high surrogate directly followed by an escaped low one makes a character; anything
        // else is one U+FFFD, and a following escape is read on its own.
        const char32_t low = rune <= 0xDBFF ? peekLowSurrogate() : 0;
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

  Status hex4(char32_t& rune) {
    for (int i = 0; i < 4; ++i) {
      if (atEnd()) return unexpectedEnd();
      const int v = hexValue(in_[pos_]);
      if (v < 0) return invalid(Expecting::hexDigit);
      rune = (rune << 4) | static_cast<char32_t>(v);
      ++pos_;
    }
    return {};
  }

  // The low surrogate written as \uXXXX at pos_, or 0.
  char32_t peekLowSurrogate() const {
    if (in_.size() - pos_ < 6 || in_[pos_] != '\\' || in_[pos_ + 1] != 'u') return 0;
    char32_t rune = 0;
    for (std::size_t i = pos_ + 2; i < pos_ + 6; ++i) {
      const int v = hexValue(in_[i]);
      if (v < 0) return 0;
      rune = (rune << 4) | static_cast<char32_t>(v);
    }
    return rune >= 0xDC00 && rune <= 0xDFFF ? rune : 0;
  }

  void skipSpace() {
    while (!atEnd() && isSpace(in_[pos_])) ++pos_;
  }
  bool atEnd() const { return pos_ >= in_.size(); }

  std::unexpected<Error> unexpectedEnd() const { return fail("unexpected end of JSON input"); }
  std::unexpected<Error> tooDeep() const {
    return fail("exceeded max nesting depth " + std::to_string(maxNestingDepth) + " at offset " +
                std::to_string(pos_));
  }
  std::unexpected<Error> invalid(Expecting expecting) const {
    const std::string at = " at offset " + std::to_string(pos_);
    if (expecting == Expecting::value && in_.substr(pos_).starts_with(byteOrderMark)) {
      return fail("invalid byte-order mark" + at);
    }
    return fail("invalid character " + showByte(in_[pos_]) + " " + std::string(describe(expecting)) + at);
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  UndeclaredKeys undeclared_;
  std::string key_;  // the current object key, reused for every member
};

}  // namespace

Result<std::size_t> decodeRecord(std::string_view input, const RecordTable& table, void* record,
                                 UndeclaredKeys undeclared) {
  return Decoder(input, undeclared).decodeTop(table, record);
}

bool isWhitespaceOnly(std::string_view text) {
  for (const char c : text) {
    if (!isSpace(c)) return false;
  }
  return true;
}

}  // namespace lumenstack::json
