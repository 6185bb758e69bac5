/*
 * Works out the per-user directories and the environment the children run with.
 * prepareRuntimeEnvironment reads the process environment, creates the three directories, then
 * hands everything to composeRuntimeEnvironment. That function is pure: it takes the inherited
 * list, strips provider credentials and, outside test mode, the service and operator settings,
 * then sets the package's fixed values, search paths and directories. Each setEnvironment call
 * takes the list by value and returns it, so the list is moved through the chain rather than
 * copied at each step.
 */
#include "launch/runtime_environment.h"

#include <array>

#include "lumenstack/environment.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"

namespace lumenstack {
namespace {

// Service and operator settings that only a test run may hand to the children. A constant array, so
// the launcher's start builds nothing for it.
constexpr std::array<std::string_view, 14> productionScrubList = {
    "LUMENSTACK_NATIVE_SERVER_URL",
    "LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE",
    "LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET",
    "LUMENSTACK_NATIVE_HOST_SERVICE_TCP",
    "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE",
    "LUMENSTACK_NATIVE_REVIEWER_TOKEN_FILE",
    "LUMENSTACK_NATIVE_PROXY_SIGNING_SECRET_FILE",
    "LUMENSTACK_PROXY_SIGNING_SECRET_FILE",
    "LUMENSTACK_OPERATOR_TOKEN",
    "LUMENSTACK_NATIVE_OPERATOR_TOKEN",
    "LUMENSTACK_AGENT_PROFILE",
    "LUMENSTACK_NATIVE_PROXY_ACTOR_ID",
    "LUMENSTACK_NATIVE_PROXY_TENANT_ID",
    "LUMENSTACK_NATIVE_PROXY_ROLE",
};

// U+2014 EM DASH spelled as its UTF-8 bytes, so the value is 38 bytes whatever the source encoding.
constexpr std::string_view productName = "Lumenstack \xE2\x80\x94 powered by KiCad 10.0.5";

}  // namespace

runtimeDirectories perUserDirectories(std::string_view appData, std::string_view localAppData) {
  return {
      .configuration = hostpath::join({appData, "Lumenstack", "KiCad", "config"}),
      .cache = hostpath::join({localAppData, "Lumenstack", "KiCad", "cache"}),
      .state = hostpath::join({localAppData, "Lumenstack", "KiCad", "state"}),
  };
}

EnvironmentList composeRuntimeEnvironment(runtimeInputs inputs, const installLayout& layout) {
  // Found as the PATH entry below is found, so an inherited "Path" keeps its value on every target.
  const std::string inheritedPath = environmentValue(inputs.inherited, "PATH");
  // Provider credentials are dropped in every mode; production then removes the longer scrub list
  // on top of that.
  EnvironmentList list = removeBackendProviderEnvironment(std::move(inputs.inherited));
  // In test mode these settings pass through unchanged, since the scrub list is exactly what a
  // test run may hand to the children.
  if (!inputs.testMode) list = removeEnvironment(std::move(list), productionScrubList);

  const runtimeDirectories& dirs = inputs.directories;
  list = setEnvironment(std::move(list), "PYTHONDONTWRITEBYTECODE", "1");
  list = setEnvironment(std::move(list), "LUMENSTACK_PRODUCT_NAME", productName);
  list = setEnvironment(std::move(list), "LUMENSTACK_KICAD_VERSION", "10.0.5");
  list = setEnvironment(std::move(list), "LUMENSTACK_NATIVE_HOST_MODE", "compiled_kicad_aui");
  list = setEnvironment(std::move(list), "LUMENSTACK_NATIVE_ALLOW_MUTATIONS", "1");
  // ";" on every target: the children are Windows programs, and the twin mirrors what they get.
  list = setEnvironment(std::move(list), "PATH", layout.bin + ";" + layout.lib + ";" + inheritedPath);
  // PYTHONHOME points at bin, the same directory that holds python.exe in the layout.
  list = setEnvironment(std::move(list), "PYTHONHOME", layout.bin);
  list = setEnvironment(std::move(list), "KICAD_CONFIG_HOME", dirs.configuration);
  list = setEnvironment(std::move(list), "KICAD_CACHE_HOME", dirs.cache);
  list = setEnvironment(std::move(list), "KICAD_STOCK_DATA_HOME", hostpath::join({layout.prefix, "share", "kicad"}));
  list = setEnvironment(std::move(list), "LUMENSTACK_NATIVE_WORKSPACE_BINDING_FILE",
                        hostpath::join({dirs.state, "workspace-binding.json"}));
  // The scrub above has already removed any inherited value of this name, so production always
  // ends with this fixed profile. Test mode sets nothing here.
  if (!inputs.testMode) list = setEnvironment(std::move(list), "LUMENSTACK_AGENT_PROFILE", "codex-terra-runtime");
  // An empty requested path means no design, so the variable is left unset rather than set to an
  // empty value.
  if (!inputs.requestedDesignPath.empty()) {
    list = setEnvironment(std::move(list), "LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH", inputs.requestedDesignPath);
  }
  return list;
}

Result<runtimeEnvironment> prepareRuntimeEnvironment(const std::string& requestedDesignPath,
                                                     const installLayout& layout) {
  const std::string appData = getEnvironment("APPDATA");
  const std::string localAppData = getEnvironment("LOCALAPPDATA");
  // Both roots are needed to place the directories; a missing one fails before anything is
  // created.
  if (appData.empty() || localAppData.empty()) return fail("APPDATA and LOCALAPPDATA are required");

  runtimeDirectories dirs = perUserDirectories(appData, localAppData);
  // Directories are created in the order configuration, cache, state. The first failure returns
  // its error and leaves any directory already created in place.
  for (const std::string* dir : {&dirs.configuration, &dirs.cache, &dirs.state}) {
    if (Status created = createDirectories(*dir); !created) return std::unexpected(created.error());
  }

  // Copied out before `dirs` is moved into the inputs below, because the caller still needs the
  // state directory afterwards.
  std::string stateDirectory = dirs.state;
  EnvironmentList list = composeRuntimeEnvironment(
      {
          .inherited = environmentEntries(),
          .testMode = isTestMode(),
          .directories = std::move(dirs),
          .requestedDesignPath = requestedDesignPath,
      },
      layout);
  return runtimeEnvironment{.environment = std::move(list), .stateDirectory = std::move(stateDirectory)};
}

}  // namespace lumenstack
