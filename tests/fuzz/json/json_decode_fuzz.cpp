// Arbitrary bytes into the compiled-host manifest record, which has a field of every kind. Beyond not
// crashing, the decoder must keep these promises:
// - success ends inside the input, after at least one byte;
// - every decoded text is valid UTF-8;
// - refusing undeclared keys never accepts what skipping them refuses, and never decodes differently;
// - a decoded record written back as JSON decodes to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumenstack/json_reader.h"
#include "lumenstack/json_writer.h"
#include "manifest/records.h"

namespace lumenstack {
namespace {

void require(bool promise) {
  if (!promise) std::abort();
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) length = 1;
    else if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b >= 0xE0 && b <= 0xEF) length = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) length = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (length > 1 && (at(1) < low || at(1) > high)) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (at(k) < 0x80 || at(k) > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

// The record as compact JSON in table order, checking each text on the way.
std::string encode(const json::RecordTable& table, void* record) {
  std::string out = "{";
  const auto text = [&](const std::string& value) {
    require(isValidUtf8(value));
    out += json::quote(value);
  };
  for (const json::Field& f : table.fields) {
    if (out.size() > 1) out += ',';
    out += json::quote(f.key) + ":";
    void* member = f.member(record);
    switch (f.kind) {
      case json::FieldKind::text: text(*static_cast<std::string*>(member)); break;
      case json::FieldKind::flag: out += *static_cast<bool*>(member) ? "true" : "false"; break;
      case json::FieldKind::textList: {
        out += '[';
        for (const auto& item : *static_cast<json::TextList*>(member)) {
          if (out.back() != '[') out += ',';
          text(item);
        }
        out += ']';
        break;
      }
      case json::FieldKind::textMap: {
        out += '{';
        for (const auto& [key, value] : *static_cast<json::TextMap*>(member)) {
          if (out.back() != '{') out += ',';
          text(key);
          out += ':';
          text(value);
        }
        out += '}';
        break;
      }
      case json::FieldKind::record: out += encode(*f.nested, member); break;
    }
  }
  return out + "}";
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto& table = nativeManifest::jsonTable();

  nativeManifest skipped;
  const auto skipOffset = json::decode(input, skipped, json::UndeclaredKeys::skip);
  nativeManifest rejected;
  const auto rejectOffset = json::decode(input, rejected, json::UndeclaredKeys::reject);
  if (!skipOffset) {
    require(!rejectOffset);
    return 0;
  }
  require(*skipOffset > 0 && *skipOffset <= size);
  const std::string written = encode(table, &skipped);
  if (rejectOffset) {
    require(*rejectOffset == *skipOffset);
    require(encode(table, &rejected) == written);
  }

  nativeManifest again;
  const auto againOffset = json::decode(written, again, json::UndeclaredKeys::reject);
  require(againOffset && *againOffset == written.size());
  require(encode(table, &again) == written);
  return 0;
}
