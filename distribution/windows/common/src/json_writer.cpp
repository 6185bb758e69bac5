/*
 * Builds JSON text. quote turns a byte string into a quoted JSON string literal, and the two
 * object builders join members, each key passed through quote. compactObject puts in a member's
 * value verbatim when isObject is set, while indentedObject quotes every value.
 */
#include "lumenstack/json_writer.h"

namespace lumenstack::json {

std::string quote(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Casting to unsigned char keeps bytes from 0x80 upward positive, so they skip the control
    // test below and the table lookups stay in range.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\b': out += "\\b"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\f': out += "\\f"; continue;
      case '\r': out += "\\r"; continue;
      case '<': out += "\\u003c"; continue;
      case '>': out += "\\u003e"; continue;
      case '&': out += "\\u0026"; continue;
      default: break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips the two continuation bytes that the escape already covers.
      i += 2;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  out.push_back('"');
  return out;
}

std::string compactObject(const std::vector<Member>& members) {
  std::string out = "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i != 0) out.push_back(',');
    out += quote(members[i].key);
    out.push_back(':');
    // A verbatim value must already be valid JSON, because nothing checks it here.
    out += members[i].isObject ? members[i].value : quote(members[i].value);
  }
  out.push_back('}');
  return out;
}

std::string indentedObject(const std::vector<Member>& members) {
  std::string out = "{\n";
  for (std::size_t i = 0; i < members.size(); ++i) {
    out += "  ";
    out += quote(members[i].key);
    out += ": ";
    out += quote(members[i].value);
    // A comma follows every member except the last, so an empty vector gives "{\n}".
    if (i + 1 != members.size()) out.push_back(',');
    out.push_back('\n');
  }
  out.push_back('}');
  return out;
}

}  // namespace lumenstack::json
