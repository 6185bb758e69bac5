/*
 * Checks the JSON text that encodeDiagnosticResult produces. The bare template fills only the
 * schema version and the pass status. makeDiagnosticResult fills the rest: the two source hashes
 * and the manifest hash from the verified install's package manifest, the editor target from the
 * layout, and the compiled host payload hash from the native manifest's host bridge.
 */
#include <gtest/gtest.h>

#include <string>

#include "diagnostics_document.h"

namespace lumenstack {
namespace {

TEST(DiagnosticsDocument, TemplateHasOnlyTheTwoConstants) {
  const std::string want =
      "{\n"
      "  \"schema_version\": \"lumenstack.windows_launcher_diagnostic.v1\",\n"
      "  \"status\": \"pass\",\n"
      "  \"version\": \"\",\n"
      "  \"source_sha\": \"\",\n"
      "  \"source_tree_sha\": \"\",\n"
      "  \"editor_target\": \"\",\n"
      "  \"package_manifest_sha256\": \"\",\n"
      "  \"compiled_host_payload_sha256\": \"\"\n"
      "}";
  // The encoded text is compared whole, so key order, the two-space indent and the missing
  // trailing newline are all checked.
  EXPECT_EQ(encodeDiagnosticResult(diagnosticTemplate()), want);
}

TEST(DiagnosticsDocument, FieldsComeFromTheLayoutAndTheVerifiedInstall) {
  installLayout layout;
  layout.editorTarget = "eeschema";
  // A readable value that is not one of the reported fields: if the encoder copied the install
  // prefix, it would show in the output and fail the comparison.
  layout.prefix = "C:\\must-not-appear";
  verifiedInstall install;
  install.packageManifest.SourceSHA = std::string(40, 'a');
  install.packageManifest.SourceTreeSHA = std::string(40, 'b');
  install.packageManifestSHA256 = std::string(64, 'c');
  install.nativeManifest.HostBridge.PayloadSHA256 = std::string(64, 'd');
  // Decoys for the two wrong sources. The native manifest also has a source hash and the package
  // manifest also has a payload hash, and neither may be the one reported.
  install.nativeManifest.SourceSHA = "native-source-must-not-appear";
  install.packageManifest.PayloadSHA256 = "seal-must-not-appear";
  // Neither input is given a version here, yet 0.1.5 is expected, so that value is filled in by
  // makeDiagnosticResult itself.
  const std::string want = "{\n"
                           "  \"schema_version\": \"lumenstack.windows_launcher_diagnostic.v1\",\n"
                           "  \"status\": \"pass\",\n"
                           "  \"version\": \"0.1.5\",\n"
                           "  \"source_sha\": \"" + std::string(40, 'a') + "\",\n"
                           "  \"source_tree_sha\": \"" + std::string(40, 'b') + "\",\n"
                           "  \"editor_target\": \"eeschema\",\n"
                           "  \"package_manifest_sha256\": \"" + std::string(64, 'c') + "\",\n"
                           "  \"compiled_host_payload_sha256\": \"" + std::string(64, 'd') + "\"\n"
                           "}";
  EXPECT_EQ(encodeDiagnosticResult(makeDiagnosticResult(layout, install)), want);
}

}  // namespace
}  // namespace lumenstack
