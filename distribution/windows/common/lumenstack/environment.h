// The launcher's own process environment, as UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumenstack {

// The value of a variable, nullopt when it is not set. Names match as the platform matches them
// (without regard to letter case on Windows).
[[nodiscard]] std::optional<std::string> lookupEnvironment(std::string_view name);
// The value, or empty when the variable is not set.
[[nodiscard]] std::string getEnvironment(std::string_view name);
// The whole environment as "NAME=value" entries, in the order the platform gives them.
[[nodiscard]] std::vector<std::string> environmentEntries();

}  // namespace lumenstack
