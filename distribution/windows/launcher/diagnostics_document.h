// The diagnostics document that --diagnostics and --self-test print: only ever made after every check
// has passed, so its status is always "pass".
#pragma once

#include <string>

#include "layout.h"
#include "lumenstack/error.h"
#include "manifest/verification.h"

namespace lumenstack {

struct diagnosticResult {
  std::string SchemaVersion;              // "schema_version"
  std::string Status;                     // "status"
  std::string Version;                    // "version"
  std::string SourceSHA;                  // "source_sha"
  std::string SourceTreeSHA;              // "source_tree_sha"
  std::string EditorTarget;               // "editor_target"
  std::string PackageManifestSHA256;      // "package_manifest_sha256"
  std::string CompiledHostPayloadSHA256;  // "compiled_host_payload_sha256"
};

// The two constants set, every other field empty.
[[nodiscard]] diagnosticResult diagnosticTemplate();
[[nodiscard]] diagnosticResult makeDiagnosticResult(const installLayout& layout, const verifiedInstall& install);
// Two-space indented JSON with every key in field order, without a final line end.
[[nodiscard]] std::string encodeDiagnosticResult(const diagnosticResult& result);
// The document and one line feed in a single write to standard output. A failed or short write is
// "write diagnostics document: %w": a "pass" that never reached its reader must not end with status 0.
[[nodiscard]] Status printDiagnostics(const installLayout& layout, const verifiedInstall& install);

}  // namespace lumenstack
