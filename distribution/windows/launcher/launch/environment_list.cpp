// The environment list operations. Names compare by their letter-by-letter upper case, so "Path" and
// "PATH" are one variable on every target, as they are on Windows.
#include <algorithm>
#include <array>

#include "launch/runtime_environment.h"
#include "lumenstack/upper_case.h"

namespace lumenstack {
namespace {

// The text before the first "="; an entry without "=" is all name.
std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

constexpr std::array<std::string_view, 5> providerNames = {
    "OPENAI_API_KEY", "OPENROUTER_API_KEY", "ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN",
    "LUMENSTACK_OPERATOR_WORKFLOW_FILE"};
constexpr std::array<std::string_view, 3> providerPrefixes = {"CODEX_", "LUMENSTACK_CODEX_",
                                                              "LUMENSTACK_PRIVATE_CODEX_"};

bool isProviderName(std::string_view upperName) {
  return std::ranges::find(providerNames, upperName) != providerNames.end() ||
         std::ranges::any_of(providerPrefixes, [&](std::string_view p) { return hasPrefix(upperName, p); });
}

EnvironmentList removeWhere(EnvironmentList list, auto&& removesUpperName) {
  std::erase_if(list, [&](const std::string& entry) { return removesUpperName(upperCaseLetters(nameOf(entry))); });
  return list;
}

// The first entry whose upper-cased text begins with the upper-cased name and "=".
auto findEntry(auto& list, std::string_view name) {
  const std::string wanted = upperCaseLetters(name) + "=";
  return std::ranges::find_if(
      list, [&](const std::string& existing) { return hasPrefix(upperCaseLetters(existing), wanted); });
}

}  // namespace

std::string environmentValue(const EnvironmentList& list, std::string_view name) {
  const auto match = findEntry(list, name);
  // After the entry's own first "=": upper-casing may change the byte length of the name part.
  return match == list.end() ? std::string() : match->substr(match->find('=') + 1);
}

EnvironmentList setEnvironment(EnvironmentList list, std::string_view name, std::string_view value) {
  std::string entry;
  entry.reserve(name.size() + 1 + value.size());
  entry.append(name).append("=").append(value);
  const auto match = findEntry(list, name);
  if (match != list.end()) {
    *match = std::move(entry);
  } else {
    list.push_back(std::move(entry));
  }
  return list;
}

EnvironmentList removeEnvironment(EnvironmentList list, std::span<const std::string_view> names) {
  std::vector<std::string> upperNames;
  upperNames.reserve(names.size());
  for (const std::string_view name : names) upperNames.push_back(upperCaseLetters(name));
  // An empty name would match the hidden per-drive entries of a Windows block ("=C:=C:\x"): never.
  return removeWhere(std::move(list), [&](const std::string& upperName) {
    return !upperName.empty() && std::ranges::find(upperNames, upperName) != upperNames.end();
  });
}

EnvironmentList removeBackendProviderEnvironment(EnvironmentList list) {
  return removeWhere(std::move(list), [](const std::string& upperName) { return isProviderName(upperName); });
}

}  // namespace lumenstack
