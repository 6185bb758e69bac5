// The two JSON encoders: indented in declared order (the diagnostics document) and compact with the
// seal's escaping (the seal text and the preflight receipt). Values are strings or nested objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumenstack::json {

// A JSON string literal: '"' and '\' escaped; \b \t \n \f \r; other controls as \u00hh; '<', '>', '&' as
// \u003c \u003e \u0026; U+2028 and U+2029 as \u2028 \u2029; everything else as its bytes.
[[nodiscard]] std::string quote(std::string_view text);

// An object of string members, written in the order given, each value escaped by quote().
struct Member {
  std::string_view key;
  std::string value;     // a string value, or (when isObject) already-encoded compact JSON
  bool isObject = false;
};
[[nodiscard]] std::string compactObject(const std::vector<Member>& members);
// "{\n  \"key\": \"value\",\n ...\n}" with two blanks per level; string members only.
[[nodiscard]] std::string indentedObject(const std::vector<Member>& members);

}  // namespace lumenstack::json
