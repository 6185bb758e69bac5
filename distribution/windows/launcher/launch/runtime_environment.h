// The environment list that replaces the children's inherited environment, and the per-user directories.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "lumenstack/error.h"

namespace lumenstack {

// "NAME=value" entries in order; names compare without regard to letter case.
using EnvironmentList = std::vector<std::string>;

struct runtimeEnvironment {
  EnvironmentList environment;
  std::string stateDirectory;
};

[[nodiscard]] Result<runtimeEnvironment> prepareRuntimeEnvironment(const std::string& requestedDesignPath,
                                                                   const installLayout& layout);
[[nodiscard]] EnvironmentList setEnvironment(EnvironmentList list, std::string_view name, std::string_view value);
[[nodiscard]] EnvironmentList removeEnvironment(EnvironmentList list, const std::vector<std::string_view>& names);
[[nodiscard]] EnvironmentList removeBackendProviderEnvironment(EnvironmentList list);

}  // namespace lumenstack
