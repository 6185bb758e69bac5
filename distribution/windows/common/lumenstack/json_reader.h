// The exact JSON reader of the manifest format: one RFC 8259 value decoded into a record described by a
// field table. Rules: a key selects the field whose JSON key equals it, else one that differs only in
// letter case; undeclared keys are rejected or skipped as the caller asks (skipped values are still
// fully checked); a repeated key replaces a text, flag or list and merges a nested record or text map;
// null empties a list or map and leaves the rest; types are strict; invalid UTF-8 and lone surrogate
// escapes become U+FFFD; a byte-order mark is not whitespace; nesting deeper than maxNestingDepth fails.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lumenstack/error.h"

namespace lumenstack::json {

inline constexpr std::size_t maxNestingDepth = 10000;

enum class FieldKind { text, flag, textList, textMap, record };
using TextList = std::vector<std::string>;
using TextMap = std::map<std::string, std::string>;

struct RecordTable;

struct Field {
  std::string_view key;
  FieldKind kind;
  void* (*member)(void* record);  // the member inside a record of the table's type
  const RecordTable* nested;      // for FieldKind::record
};

struct RecordTable {
  std::string_view name;  // shown in fault descriptions
  std::span<const Field> fields;
};

namespace detail {
template <class T> struct MemberTraits;
template <class C, class M> struct MemberTraits<M C::*> { using Class = C; using Member = M; };
template <auto MemberPtr>
void* memberOf(void* record) {
  using Class = typename MemberTraits<decltype(MemberPtr)>::Class;
  return &(static_cast<Class*>(record)->*MemberPtr);
}
template <class M> constexpr FieldKind kindOf() {
  if constexpr (std::is_same_v<M, std::string>) return FieldKind::text;
  else if constexpr (std::is_same_v<M, bool>) return FieldKind::flag;
  else if constexpr (std::is_same_v<M, TextList>) return FieldKind::textList;
  else if constexpr (std::is_same_v<M, TextMap>) return FieldKind::textMap;
  else return FieldKind::record;
}
}  // namespace detail

// A field of a text, flag, list or map member: field<&Record::SourceSHA>("source_sha").
template <auto MemberPtr>
constexpr Field field(std::string_view key) {
  using M = typename detail::MemberTraits<decltype(MemberPtr)>::Member;
  static_assert(detail::kindOf<M>() != FieldKind::record, "nested records need nestedField");
  return Field{key, detail::kindOf<M>(), &detail::memberOf<MemberPtr>, nullptr};
}
// A nested record member, decoded with its own table.
template <auto MemberPtr>
constexpr Field nestedField(std::string_view key, const RecordTable& table) {
  return Field{key, FieldKind::record, &detail::memberOf<MemberPtr>, &table};
}

enum class UndeclaredKeys { reject, skip };

// Decodes the first JSON value of `input` into `record` (of the table's type). On success, the offset
// just past the value; what follows is the caller's to judge (see isWhitespaceOnly). A top-level null
// leaves the record unchanged. On failure the record may be partly filled and is to be discarded; the
// description names the field ("field \"windows_identity.icon_path\" must be a string, not number",
// "unknown field \"extra\"") or the byte offset ("invalid character 'x' after array element at offset 12").
[[nodiscard]] Result<std::size_t> decodeRecord(std::string_view input, const RecordTable& table, void* record,
                                               UndeclaredKeys undeclared);

template <class Record>
[[nodiscard]] Result<std::size_t> decode(std::string_view input, Record& record, UndeclaredKeys undeclared) {
  return decodeRecord(input, Record::jsonTable(), &record, undeclared);
}

// JSON whitespace: blank, tab, line feed, carriage return.
[[nodiscard]] bool isWhitespaceOnly(std::string_view text);

}  // namespace lumenstack::json
