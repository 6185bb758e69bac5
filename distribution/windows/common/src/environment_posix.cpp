/*
 * Reads single variables through getenv and lists the whole environment as the strings environ
 * holds, in its order.
 */
#include <cstdlib>

#include "lumenstack/environment.h"

extern char** environ;

namespace lumenstack {

std::optional<std::string> lookupEnvironment(std::string_view name) {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A missing variable and an empty one both give an empty string; lookupEnvironment tells them
// apart.
std::string getEnvironment(std::string_view name) { return lookupEnvironment(name).value_or(std::string()); }

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace lumenstack
