/*
 * Derives every package path from the launcher's location and the chosen editor target, then in
 * test mode lets environment variables replace single paths. discoverLayout picks the target,
 * calls deriveLayout with the host's path rules and applies the overrides. deriveLayout takes its
 * rules as function pointers, so the same derivation can run with other lexical rules.
 */
#include "layout.h"

#include <string_view>
#include <utility>

#include "launch/editor_target.h"
#include "lumenstack/environment.h"
#include "lumenstack/path.h"

namespace lumenstack {

bool isTestMode() { return getEnvironment("LUMENSTACK_LAUNCH_TEST_MODE") == "1"; }

installLayout deriveLayout(const std::string& launcherPath, const std::string& editorTarget,
                           const LayoutPathRules& rules) {
  installLayout layout;
  // bin is the launcher's directory and prefix is its parent. For example, "C:\P\bin\l.exe" gives
  // bin "C:\P\bin", prefix "C:\P" and lib "C:\P\lib".
  layout.bin = rules.dir(launcherPath);
  layout.prefix = rules.dir(layout.bin);
  layout.lib = rules.join({layout.prefix, "lib"});
  layout.editorTarget = editorTarget;
  layout.launcher = launcherPath;
  layout.bridge = rules.join({layout.bin, "lumenstack-kicad-native-bridge.exe"});
  // The editor's file name follows the target, so "pcbnew" gives bin\pcbnew.exe.
  layout.editor = rules.join({layout.bin, editorTarget + ".exe"});
  layout.cli = rules.join({layout.bin, "kicad-cli.exe"});
  layout.python = rules.join({layout.bin, "python.exe"});
  layout.sidecar = rules.join({layout.bin, "lumenstack-kicad-native-service.py"});
  layout.diagnostic = rules.join({layout.bin, "lumenstack-native-runtime-diagnostics.py"});
  layout.packageManifest =
      rules.join({layout.prefix, "share", "lumenstack-kicad", "LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json"});
  return layout;
}

Result<installLayout> discoverLayout(const std::string& launcherPath, const std::string& editorTargetOption,
                                     const std::vector<std::string>& files) {
  Result<std::string> target = chooseEditorTarget(editorTargetOption, files);
  if (!target) return std::unexpected(target.error());
  installLayout layout = deriveLayout(launcherPath, *target, {&hostpath::dir, &hostpath::join});
  // Overrides apply after derivation, so overriding prefix or bin does not move the fields already
  // derived from them.
  if (isTestMode()) applyTestOverrides(layout);
  return layout;
}

void applyTestOverrides(installLayout& layout) {
  // Member pointers let a single loop assign any field from its variable.
  const std::pair<std::string_view, std::string installLayout::*> overrides[] = {
      {"LUMENSTACK_INSTALL_PREFIX", &installLayout::prefix},
      {"LUMENSTACK_PACKAGE_BIN", &installLayout::bin},
      {"LUMENSTACK_PACKAGE_LIB", &installLayout::lib},
      {"LUMENSTACK_WINDOWS_LAUNCHER", &installLayout::launcher},
      {"LUMENSTACK_NATIVE_BRIDGE", &installLayout::bridge},
      {"LUMENSTACK_KICAD_EDITOR", &installLayout::editor},
      {"LUMENSTACK_KICAD_CLI", &installLayout::cli},
      {"LUMENSTACK_PYTHON", &installLayout::python},
      {"LUMENSTACK_NATIVE_SIDECAR", &installLayout::sidecar},
      {"LUMENSTACK_NATIVE_RUNTIME_DIAGNOSTIC", &installLayout::diagnostic},
      {"LUMENSTACK_WINDOWS_PACKAGE_MANIFEST", &installLayout::packageManifest},
  };
  // Stored exactly as given: a relative override stays relative.
  for (const auto& [variable, field] : overrides) {
    std::string value = getEnvironment(variable);
    // An empty value counts as unset and keeps the derived path.
    if (!value.empty()) layout.*field = std::move(value);
  }
}

}  // namespace lumenstack
