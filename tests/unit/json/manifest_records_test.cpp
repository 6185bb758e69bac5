// The manifest record tables: every JSON key lands in its own member, and the package manifest's
// undeclared keys are refused down to its nested records.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "manifest/records.h"

namespace lumenstack {
namespace {

using json::UndeclaredKeys;

// Pairs a JSON key with a reference to the member it should fill and the value that member must
// hold; the reference points into a record that must outlive the list.
struct Binding {
  std::string_view key;
  const std::string& got;
  std::string_view want;
};

void expectBindings(std::initializer_list<Binding> bindings) {
  // The key is printed on a mismatch, so a swapped binding names the key at fault.
  for (const Binding& b : bindings) EXPECT_EQ(b.got, b.want) << "key: " << b.key;
}

// Each text holds a value naming its own key, so a field bound to the wrong member shows.
TEST(ManifestRecords, PackageManifestKeys) {
  // Nested values carry their parent's prefix, such as "sm.path", so a member of one nested record
  // filled from another record's key shows up too.
  const std::string_view document = R"({
    "schema_version": "v", "source_sha": "s", "source_tree_sha": "t", "platform": "p", "architecture": "a",
    "source_manifest": {"path": "sm.path", "sha256": "sm.sha256", "schema_version": "sm.schema"},
    "compiled_host_manifest": {"path": "ch.path", "sha256": "ch.sha256", "schema_version": "ch.schema"},
    "windows_identity": {"app_user_model_id": "wi.id", "icon_path": "wi.icon", "icon_sha256": "wi.sha256"},
    "payload_sha256": "seal"
  })";
  packageManifest m;
  // Decoded in reject mode, so this document also proves that every key in it, at every level, is
  // declared in the package manifest's tables.
  const auto offset = json::decode(document, m, UndeclaredKeys::reject);
  ASSERT_TRUE(offset) << offset.error().message();
  expectBindings({
      {"schema_version", m.SchemaVersion, "v"},
      {"source_sha", m.SourceSHA, "s"},
      {"source_tree_sha", m.SourceTreeSHA, "t"},
      {"platform", m.Platform, "p"},
      {"architecture", m.Architecture, "a"},
      {"source_manifest.path", m.SourceManifest.Path, "sm.path"},
      {"source_manifest.sha256", m.SourceManifest.SHA256, "sm.sha256"},
      {"source_manifest.schema_version", m.SourceManifest.SchemaVersion, "sm.schema"},
      {"compiled_host_manifest.path", m.CompiledHostManifest.Path, "ch.path"},
      {"compiled_host_manifest.sha256", m.CompiledHostManifest.SHA256, "ch.sha256"},
      {"compiled_host_manifest.schema_version", m.CompiledHostManifest.SchemaVersion, "ch.schema"},
      {"windows_identity.app_user_model_id", m.WindowsIdentity.AppUserModelID, "wi.id"},
      {"windows_identity.icon_path", m.WindowsIdentity.IconPath, "wi.icon"},
      {"windows_identity.icon_sha256", m.WindowsIdentity.IconSHA256, "wi.sha256"},
      {"payload_sha256", m.PayloadSHA256, "seal"},
  });
}

TEST(ManifestRecords, SourceManifestKeys) {
  const std::string_view document = R"({"schema_version": "v", "status": "passed",
    "identity": {"binding": "b", "head_sha": "h", "tree_sha": "t", "match": true}})";
  sourceManifest m;
  // Skip mode is used, so this checks only where the listed keys land, not which other keys the
  // source manifest declares.
  const auto offset = json::decode(document, m, UndeclaredKeys::skip);
  ASSERT_TRUE(offset) << offset.error().message();
  expectBindings({
      {"schema_version", m.SchemaVersion, "v"},
      {"status", m.Status, "passed"},
      {"identity.binding", m.Identity.Binding, "b"},
      {"identity.head_sha", m.Identity.HeadSHA, "h"},
      {"identity.tree_sha", m.Identity.TreeSHA, "t"},
  });
  // Match is a flag, so it is checked on its own rather than through the text bindings.
  EXPECT_TRUE(m.Identity.Match);
}

TEST(ManifestRecords, NativeManifestKeys) {
  const std::string_view document = R"({
    "schema_version": "v", "product": "p", "platform": "w", "architecture": "a", "source_sha": "s",
    "source_tree_sha": "t",
    "upstream": {"project": "u.project", "ref": "u.ref", "commit": "u.commit", "native_host_patch_sha256": "u.patch"},
    "host_bridge": {"protocol": "hb.protocol", "kicad_version": "hb.kicad", "mode": "hb.mode",
      "editor_targets": ["eeschema", "pcbnew"], "panes": ["P1"], "canvas": "hb.canvas",
      "candidate_mutation_authority": true, "trusted_project_write_authority": false, "payload_sha256": "hb.payload"},
    "runtime_identity": {"bridge_sha256": "ri.bridge", "editor_sha256": "ri.editor", "pcb_sha256": "ri.pcb",
      "cli_sha256": "ri.cli", "editor_sha256_by_target": {"eeschema": "ri.eeschema"}}
  })";
  nativeManifest m;
  // Text members are checked through bindings; the lists, flags and map below are checked by
  // comparing whole values.
  const auto offset = json::decode(document, m, UndeclaredKeys::skip);
  ASSERT_TRUE(offset) << offset.error().message();
  expectBindings({
      {"schema_version", m.SchemaVersion, "v"},
      {"product", m.Product, "p"},
      {"platform", m.Platform, "w"},
      {"architecture", m.Architecture, "a"},
      {"source_sha", m.SourceSHA, "s"},
      {"source_tree_sha", m.SourceTreeSHA, "t"},
      {"upstream.project", m.Upstream.Project, "u.project"},
      {"upstream.ref", m.Upstream.Ref, "u.ref"},
      {"upstream.commit", m.Upstream.Commit, "u.commit"},
      {"upstream.native_host_patch_sha256", m.Upstream.NativeHostPatchSHA256, "u.patch"},
      {"host_bridge.protocol", m.HostBridge.Protocol, "hb.protocol"},
      {"host_bridge.kicad_version", m.HostBridge.KiCadVersion, "hb.kicad"},
      {"host_bridge.mode", m.HostBridge.Mode, "hb.mode"},
      {"host_bridge.canvas", m.HostBridge.Canvas, "hb.canvas"},
      {"host_bridge.payload_sha256", m.HostBridge.PayloadSHA256, "hb.payload"},
      {"runtime_identity.bridge_sha256", m.RuntimeIdentity.BridgeSHA256, "ri.bridge"},
      {"runtime_identity.editor_sha256", m.RuntimeIdentity.EditorSHA256, "ri.editor"},
      {"runtime_identity.pcb_sha256", m.RuntimeIdentity.PCBSHA256, "ri.pcb"},
      {"runtime_identity.cli_sha256", m.RuntimeIdentity.CLISHA256, "ri.cli"},
  });
  // Lists are compared whole, so both the order and the count of items matter.
  EXPECT_EQ(m.HostBridge.EditorTargets, (json::TextList{"eeschema", "pcbnew"}));
  EXPECT_EQ(m.HostBridge.Panes, (json::TextList{"P1"}));
  EXPECT_TRUE(m.HostBridge.CandidateMutationAuthority);
  EXPECT_FALSE(m.HostBridge.TrustedProjectWriteAuthority);
  // The map under runtime_identity is compared whole, so an extra or missing target entry fails
  // too.
  EXPECT_EQ(m.RuntimeIdentity.EditorSHA256ByTarget, (json::TextMap{{"eeschema", "ri.eeschema"}}));
}

// The flags are told apart by setting one at a time.
TEST(ManifestRecords, FlagsAreDistinct) {
  // The contract decodes as a top-level record by itself, with only one of its two flags set in
  // the input.
  hostBridgeContract trusted;
  ASSERT_TRUE(json::decode(R"({"trusted_project_write_authority": true})", trusted, UndeclaredKeys::reject));
  EXPECT_TRUE(trusted.TrustedProjectWriteAuthority);
  // Staying false shows the key did not also set the other flag.
  EXPECT_FALSE(trusted.CandidateMutationAuthority);
}

// Each row puts an undeclared key at a different level (the top, windows_identity and
// source_manifest), and the error names it with its parent's key as prefix.
TEST(ManifestRecords, PackageManifestRefusesUndeclaredKeysAtEveryLevel) {
  const struct {
    std::string_view input, want;
  } cases[] = {
      {R"({"payload_sha256": "x", "extra": 1})", R"(unknown field "extra")"},
      {R"({"windows_identity": {"icon": "x"}})", R"(unknown field "windows_identity.icon")"},
      {R"({"source_manifest": {"sha": "x"}})", R"(unknown field "source_manifest.sha")"},
  };
  for (const auto& c : cases) {
    packageManifest m;
    const auto offset = json::decode(c.input, m, UndeclaredKeys::reject);
    ASSERT_FALSE(offset) << c.input;
    // The raw message is compared, without the "error: " prefix that the reader tests add.
    EXPECT_EQ(offset.error().message(), c.want) << "input: " << c.input;
  }
}

}  // namespace
}  // namespace lumenstack
