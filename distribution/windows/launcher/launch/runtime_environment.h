// The environment list that replaces the children's inherited environment, and the per-user directories.
#pragma once

#include <span>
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

// Reads APPDATA, LOCALAPPDATA, the test mode and the whole environment (PATH among it); creates the per-user
// configuration, cache and state directories (owner only) and composes the children's environment.
[[nodiscard]] Result<runtimeEnvironment> prepareRuntimeEnvironment(const std::string& requestedDesignPath,
                                                                   const installLayout& layout);

// Replaces the first entry named `name` (any letter case) where it stands, with the name spelled as
// given; appends when there is none. A later entry of the same name in another case stays. An entry's name
// ends at its first "=", so `name` must hold none.
[[nodiscard]] EnvironmentList setEnvironment(EnvironmentList list, std::string_view name, std::string_view value);
// The value of the entry that setEnvironment would replace; empty when there is none.
[[nodiscard]] std::string environmentValue(const EnvironmentList& list, std::string_view name);
// Drops every entry with one of the names (any letter case); an empty name matches nothing.
[[nodiscard]] EnvironmentList removeEnvironment(EnvironmentList list, std::span<const std::string_view> names);
// Drops the AI providers' credentials: a fixed set of names and the CODEX_ name families.
[[nodiscard]] EnvironmentList removeBackendProviderEnvironment(EnvironmentList list);

// The pure part of prepareRuntimeEnvironment: what it read, in; the children's list, out.
struct runtimeDirectories {
  std::string configuration;  // APPDATA\Lumenstack\KiCad\config
  std::string cache;          // LOCALAPPDATA\Lumenstack\KiCad\cache
  std::string state;          // LOCALAPPDATA\Lumenstack\KiCad\state
};
[[nodiscard]] runtimeDirectories perUserDirectories(std::string_view appData, std::string_view localAppData);

struct runtimeInputs {
  EnvironmentList inherited;        // the launcher's whole environment, in the platform's order
  bool testMode = false;
  runtimeDirectories directories;
  std::string requestedDesignPath;  // empty: none
};
[[nodiscard]] EnvironmentList composeRuntimeEnvironment(runtimeInputs inputs, const installLayout& layout);

}  // namespace lumenstack
