// The installed package's paths, derived from the launcher's own location alone.
#pragma once

#include <string>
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

[[nodiscard]] Result<installLayout> discoverLayout(const std::string& launcherPath, const std::string& editorTargetOption,
                                                   const std::vector<std::string>& files);
// In test mode, each non-empty override variable replaces its field unchanged.
void applyTestOverrides(installLayout& layout);

}  // namespace lumenstack
