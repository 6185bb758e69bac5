// A sequence of environment-list edits, read from the input cut at NUL bytes: a part's first byte picks
// the edit by its value modulo 4 ("0", "1": set, the next part is the value; "2": remove; "3": remove
// the provider variables) and the rest, up to any "=", is the name. Promises, starting from an empty list:
// - after every edit, no two entries have the same name without regard to case;
// - a set makes the name's value the one given: in the entry's place when the name was there, at the
//   end otherwise; a remove leaves no entry of that name;
// - every name upper-cases, character by character, as the table generator's own mapping says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fuzz_support.h"
#include "launch/runtime_environment.h"
#include "lumenstack/upper_case.h"
#include "lumenstack/text.h"
#include "upper_case_mapping.h"
#include "utf8.h"

namespace lumenstack {
namespace {

using fuzz::require;

const std::unordered_map<char32_t, char32_t>* mapping = nullptr;

std::string referenceUpper(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    char32_t rune = 0;
    const std::size_t length = decodeUtf8(text, rune);
    if (length == 0) {
      out += test::utf8(0xFFFD);
      text.remove_prefix(1);
      continue;
    }
    const auto mapped = mapping->find(rune);
    out += test::utf8(mapped == mapping->end() ? rune : mapped->second);
    text.remove_prefix(length);
  }
  return out;
}

std::string upperName(std::string_view entry) { return referenceUpper(entry.substr(0, entry.find('='))); }

std::ptrdiff_t indexOf(const EnvironmentList& list, std::string_view name) {
  const std::string wanted = referenceUpper(name);
  const auto at = std::ranges::find_if(list, [&](const std::string& e) { return upperName(e) == wanted; });
  return at == list.end() ? -1 : at - list.begin();
}

void requireOneEntryPerName(const EnvironmentList& list) {
  std::vector<std::string> names;
  for (const std::string& entry : list) names.push_back(upperName(entry));
  std::ranges::sort(names);
  require(std::ranges::adjacent_find(names) == names.end());
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const auto table = lumenstack::test::readUpperCaseMapping(LUMENSTACK_UPPER_CASE_MAPPING);
  lumenstack::fuzz::require(table.size() > 1000);
  lumenstack::mapping = &table;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  if (size > 4096) return 0;
  const std::vector<std::string> parts = fuzz::splitAtNul(fuzz::asText(data, size));
  EnvironmentList list;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const int edit = static_cast<unsigned char>(parts[i][0]) % 4;
    const std::string name = parts[i].substr(1, parts[i].find('=', 1) - 1);  // a name ends at its first "="
    require(upperCaseLetters(name) == referenceUpper(name));
    if (edit <= 1) {
      const std::string value = i + 1 < parts.size() ? parts[++i] : "";
      const std::ptrdiff_t before = indexOf(list, name);
      const std::size_t sizeBefore = list.size();
      list = setEnvironment(std::move(list), name, value);
      require(environmentValue(list, name) == value);
      const auto appended = static_cast<std::ptrdiff_t>(sizeBefore);
      require(before < 0 ? list.size() == sizeBefore + 1 && indexOf(list, name) == appended
                         : list.size() == sizeBefore && indexOf(list, name) == before);
    } else if (edit == 2) {
      const std::string_view removed[] = {name};
      list = removeEnvironment(std::move(list), removed);
      require(name.empty() || indexOf(list, name) < 0);
    } else {
      list = removeBackendProviderEnvironment(std::move(list));
      require(indexOf(list, "OPENAI_API_KEY") < 0 && indexOf(list, "codex_home") < 0);
    }
    requireOneEntryPerName(list);
  }
  return 0;
}
