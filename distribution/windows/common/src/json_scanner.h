// The byte level of the JSON reader: whitespace, punctuation, strings, numbers and literals, and the
// checked skipping of whole values. The record decoding above it (json_reader.cpp) only decides what a
// value means. Fault descriptions name the byte offset where the input went wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lumenstack/error.h"

namespace lumenstack::json::detail {

// What the scanner was looking for when it met a byte that does not belong.
enum class Expecting { value, key, colon, memberEnd, elementEnd, stringByte, escape, hexDigit, number, literal };

class Scanner {
 public:
  explicit Scanner(std::string_view input) : in_(input) {}

  [[nodiscard]] std::size_t offset() const { return pos_; }
  // The byte at the offset, or NUL at the end; callers that act on NUL go through a check that tells
  // the two apart.
  [[nodiscard]] char peek() const { return pos_ < in_.size() ? in_[pos_] : '\0'; }
  void skipSpace();

  // Enters the object or array at the offset, which is `depth` containers deep counting itself.
  // True when it is empty, and then already left.
  [[nodiscard]] Result<bool> open(std::size_t depth);
  // After a member or element: true when another follows (the comma consumed, the offset at it),
  // false when `close` ended the container.
  [[nodiscard]] Result<bool> next(char close);
  // An object key and its colon; the offset ends at the value. A null `out` only checks the key.
  [[nodiscard]] Status key(std::string* out);
  // A string, decoded into *out: escapes resolved, surrogate pairs combined, lone surrogate escapes and
  // each byte that starts no valid UTF-8 sequence turned into U+FFFD. A null `out` only checks it.
  [[nodiscard]] Status string(std::string* out);
  [[nodiscard]] Status literal(std::string_view word);
  // Checks and passes over one value of any shape, `depth` containers deep, without recursion.
  [[nodiscard]] Status skipValue(std::size_t depth);

 private:
  template <bool keep>
  Status scanString(std::string* out);
  template <bool keep>
  Status escape(std::string* out);
  Status hex4(char32_t& rune);
  char32_t lowSurrogateEscape() const;
  Status scalar();
  Status number();
  Status digits();

  bool atEnd() const { return pos_ >= in_.size(); }
  std::unexpected<Error> unexpectedEnd() const;
  std::unexpected<Error> tooDeep() const;
  std::unexpected<Error> invalid(Expecting expecting) const;

  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace lumenstack::json::detail
