/*
 * Builds the diagnostics document from the install layout and verified install and writes it to
 * standard output. The chain is makeDiagnosticResult, then encodeDiagnosticResult, then
 * printDiagnostics; diagnosticTemplate supplies the two constant fields.
 */
#include "diagnostics_document.h"

#include "build_settings.h"
#include "lumenstack/console.h"
#include "lumenstack/json_writer.h"

namespace lumenstack {

diagnosticResult diagnosticTemplate() {
  diagnosticResult result;
  result.SchemaVersion = "lumenstack.windows_launcher_diagnostic.v1";
  result.Status = "pass";
  return result;
}

diagnosticResult makeDiagnosticResult(const installLayout& layout, const verifiedInstall& install) {
  // Starting from the template keeps schema_version and status set. Version comes from the build,
  // and the rest is copied from the verified manifests and layout.
  diagnosticResult result = diagnosticTemplate();
  result.Version = std::string(build::launcherVersion);
  result.SourceSHA = install.packageManifest.SourceSHA;
  result.SourceTreeSHA = install.packageManifest.SourceTreeSHA;
  result.EditorTarget = layout.editorTarget;
  result.PackageManifestSHA256 = install.packageManifestSHA256;
  result.CompiledHostPayloadSHA256 = install.nativeManifest.HostBridge.PayloadSHA256;
  return result;
}

std::string encodeDiagnosticResult(const diagnosticResult& result) {
  // The order of this list is the key order in the output, and the key strings are what readers
  // parse. Renaming a struct field must leave them as they are.
  return json::indentedObject({
      {"schema_version", result.SchemaVersion},
      {"status", result.Status},
      {"version", result.Version},
      {"source_sha", result.SourceSHA},
      {"source_tree_sha", result.SourceTreeSHA},
      {"editor_target", result.EditorTarget},
      {"package_manifest_sha256", result.PackageManifestSHA256},
      {"compiled_host_payload_sha256", result.CompiledHostPayloadSHA256},
  });
}

Status printDiagnostics(const installLayout& layout, const verifiedInstall& install) {
  // The line feed is added before writing, so document and newline go out in one call; a failure
  // is wrapped and returned, never ignored.
  const Status written = writeStandardOutput(encodeDiagnosticResult(makeDiagnosticResult(layout, install)) + "\n");
  if (!written) return wrap("write diagnostics document", written.error());
  return {};
}

}  // namespace lumenstack
