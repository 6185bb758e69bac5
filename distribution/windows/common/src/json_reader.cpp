// Record decoding over the scanner: which field a key selects, what each kind of field accepts, and
// how repeats and null combine. The decoder recurses only as deep as the record tables nest; every
// value that no field takes is skipped by the scanner without recursion.
#include "lumenstack/json_reader.h"

#include "json_scanner.h"
#include "lumenstack/text.h"

namespace lumenstack::json {
namespace {

using detail::Scanner;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal under simple case folding. Declared keys are ASCII; the only other characters that fold to
// ASCII letters are U+212A KELVIN SIGN (k) and U+017F LATIN SMALL LETTER LONG S (s).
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

// The declared keys from the top-level record down to a value, for fault descriptions.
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

// The JSON type of a value by its first byte; asked only about values that scanned successfully.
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
  Decoder(std::string_view input, UndeclaredKeys undeclared) : scan_(input), undeclared_(undeclared) {}

  Result<std::size_t> decodeTop(const RecordTable& table, void* record) {
    scan_.skipSpace();
    const char first = scan_.peek();
    Status status;
    if (first == '{') {
      status = decodeObject(table, record, 1, nullptr);
    } else if (first == 'n') {
      status = scan_.literal("null");
    } else if (status = scan_.skipValue(0); status) {
      status = fail(std::string(table.name) + " must be an object, not " + std::string(typeName(first)));
    }
    if (!status) return std::unexpected(status.error());
    return scan_.offset();
  }

 private:
  // `depth` is the nesting of the object itself, counting every enclosing object and array.
  Status decodeObject(const RecordTable& table, void* record, std::size_t depth, const Scope* scope) {
    return members(depth, [&]() -> Status {
      const Field* f = findField(table, key_);
      if (f == nullptr) {
        if (undeclared_ == UndeclaredKeys::reject) {
          return fail("unknown field " + lumenstack::quoted(memberPath(scope, key_)));
        }
        return scan_.skipValue(depth);
      }
      const Scope here{f->key, scope};
      return decodeField(*f, f->member(record), depth, &here);
    });
  }

  // `depth` counts the containers around the value.
  Status decodeField(const Field& f, void* member, std::size_t depth, const Scope* scope) {
    const char first = scan_.peek();
    if (first == 'n') {
      // null empties a list or map and leaves every other kind as it was.
      if (f.kind == FieldKind::textList) static_cast<TextList*>(member)->clear();
      if (f.kind == FieldKind::textMap) static_cast<TextMap*>(member)->clear();
      return scan_.literal("null");
    }
    switch (f.kind) {
      case FieldKind::text:
        if (first == '"') return scan_.string(static_cast<std::string*>(member));
        return wrongType(depth, pathOf(scope), "a string");
      case FieldKind::flag:
        if (first == 't' || first == 'f') {
          *static_cast<bool*>(member) = first == 't';
          return scan_.literal(first == 't' ? "true" : "false");
        }
        return wrongType(depth, pathOf(scope), "true or false");
      case FieldKind::textList:
        if (first == '[') return decodeList(*static_cast<TextList*>(member), depth + 1, scope);
        return wrongType(depth, pathOf(scope), "an array of strings");
      case FieldKind::textMap:
        if (first == '{') return decodeMap(*static_cast<TextMap*>(member), depth + 1, scope);
        return wrongType(depth, pathOf(scope), "an object of strings");
      case FieldKind::record:
        if (first == '{') return decodeObject(*f.nested, member, depth + 1, scope);
        return wrongType(depth, pathOf(scope), "an object");
    }
    return fail("field " + lumenstack::quoted(pathOf(scope)) + " has an unknown kind");
  }

  // A later list replaces an earlier one; a null element reads as "".
  Status decodeList(TextList& list, std::size_t depth, const Scope* scope) {
    list.clear();
    const auto empty = scan_.open(depth);
    if (!empty) return std::unexpected(empty.error());
    if (*empty) return {};
    for (;;) {
      const char first = scan_.peek();
      if (first == '"') {
        if (auto s = scan_.string(&list.emplace_back()); !s) return s;
      } else if (first == 'n') {
        if (auto s = scan_.literal("null"); !s) return s;
        list.emplace_back();
      } else {
        return wrongType(depth, pathOf(scope) + "[" + std::to_string(list.size()) + "]", "a string");
      }
      const auto more = scan_.next(']');
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
    }
  }

  // A later map is applied on top of an earlier one; a null member value reads as "".
  Status decodeMap(TextMap& map, std::size_t depth, const Scope* scope) {
    return members(depth, [&]() -> Status {
      const char first = scan_.peek();
      if (first != '"' && first != 'n') return wrongType(depth, memberPath(scope, key_), "a string");
      std::string& slot = map[key_];
      if (first == '"') return scan_.string(&slot);
      slot.clear();
      return scan_.literal("null");
    });
  }

  // Walks the members of the object at the offset, leaving each key in key_ and the offset at its
  // value for `onValue`, which consumes the value.
  template <class OnValue>
  Status members(std::size_t depth, OnValue onValue) {
    const auto empty = scan_.open(depth);
    if (!empty) return std::unexpected(empty.error());
    if (*empty) return {};
    for (;;) {
      if (auto s = scan_.key(&key_); !s) return s;
      if (auto s = onValue(); !s) return s;
      const auto more = scan_.next('}');
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
    }
  }

  // A value of the wrong type. Its syntax is checked first, so a malformed value reports the syntax
  // fault, as it would if it were skipped.
  Status wrongType(std::size_t depth, const std::string& path, std::string_view want) {
    const char first = scan_.peek();
    if (auto s = scan_.skipValue(depth); !s) return s;
    return fail("field " + lumenstack::quoted(path) + " must be " + std::string(want) + ", not " +
                std::string(typeName(first)));
  }

  Scanner scan_;
  UndeclaredKeys undeclared_;
  std::string key_;  // the current object key, reused for every member
};

}  // namespace

Result<std::size_t> decodeRecord(std::string_view input, const RecordTable& table, void* record,
                                 UndeclaredKeys undeclared) {
  return Decoder(input, undeclared).decodeTop(table, record);
}

bool isWhitespaceOnly(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

}  // namespace lumenstack::json
