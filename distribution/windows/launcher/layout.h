// The installed package's paths, derived from the launcher's own location alone.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lumenstack/error.h"

namespace lumenstack {

struct installLayout {
  std::string prefix;           // install root: the directory that contains bin
  std::string bin;              // the launcher's directory
  std::string lib;              // prefix\lib
  std::string editorTarget;     // "eeschema" or "pcbnew"; not a path
  std::string launcher;         // the launcher's own path, as the system reported it
  std::string bridge;           // bin\lumenstack-kicad-native-bridge.exe
  std::string editor;           // bin\<editorTarget>.exe
  std::string cli;              // bin\kicad-cli.exe
  std::string python;           // bin\python.exe
  std::string sidecar;          // bin\lumenstack-kicad-native-service.py
  std::string diagnostic;       // bin\lumenstack-native-runtime-diagnostics.py
  std::string packageManifest;  // prefix\share\lumenstack-kicad\LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json
};

// Test mode: LUMENSTACK_LAUNCH_TEST_MODE is exactly "1".
[[nodiscard]] bool isTestMode();

// The lexical path rules that discovery derives with: the host's own, or winpath's on any host in tests.
struct LayoutPathRules {
  std::string (*dir)(std::string_view path);
  std::string (*join)(std::initializer_list<std::string_view> parts);
};

// Every field derived from the launcher's path and the editor target, before any test override.
[[nodiscard]] installLayout deriveLayout(const std::string& launcherPath, const std::string& editorTarget,
                                         const LayoutPathRules& rules);

[[nodiscard]] Result<installLayout> discoverLayout(const std::string& launcherPath, const std::string& editorTargetOption,
                                                   const std::vector<std::string>& files);
// In test mode, each non-empty override variable replaces its field unchanged.
void applyTestOverrides(installLayout& layout);

}  // namespace lumenstack
