/*
 * Builds the compact JSON text that the package seal covers and checks the manifest's payload
 * digest against that text's SHA-256. The two references and the Windows identity are rendered
 * first by helpers. They are then passed into the outer object as texts, with a trailing true,
 * which only those nested entries carry.
 */
#include "manifest/seal.h"

#include "lumenstack/json_writer.h"
#include "lumenstack/sha256.h"

namespace lumenstack {
namespace {

// Both the source and the compiled-host references go through this one helper, so they get
// identical key order and shape.
std::string referenceText(const manifestReference& reference) {
  return json::compactObject({{"path", reference.Path}, {"schema_version", reference.SchemaVersion},
                              {"sha256", reference.SHA256}});
}

std::string identityText(const windowsIdentity& identity) {
  return json::compactObject({{"app_user_model_id", identity.AppUserModelID},
                              {"icon_path", identity.IconPath},
                              {"icon_sha256", identity.IconSHA256}});
}

}  // namespace

// Renaming a key, reordering entries or adding a member changes the text, and so the digest of
// every existing seal.
std::string sealText(const packageManifest& manifest) {
  return json::compactObject({
      {"architecture", manifest.Architecture},
      {"compiled_host_manifest", referenceText(manifest.CompiledHostManifest), true},
      {"platform", manifest.Platform},
      {"schema_version", manifest.SchemaVersion},
      {"source_manifest", referenceText(manifest.SourceManifest), true},
      {"source_sha", manifest.SourceSHA},
      {"source_tree_sha", manifest.SourceTreeSHA},
      {"windows_identity", identityText(manifest.WindowsIdentity), true},
  });
}

Status verifyPackageSeal(const packageManifest& manifest) {
  // The comparison is exact string equality, so any differing sealed value, including one field
  // left empty, fails the check.
  if (sha256Text(sealText(manifest)) != manifest.PayloadSHA256) {
    return fail("Windows package manifest integrity check failed");
  }
  return {};
}

}  // namespace lumenstack
