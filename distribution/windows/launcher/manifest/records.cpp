// The JSON key of every manifest record field, in declared order.
#include "manifest/records.h"

namespace lumenstack {

// Each jsonTable builds its fields and table once, on first call, as function-local statics. Every
// caller therefore shares one table that lasts until program exit, and C++ makes that first
// initialisation thread-safe. Each entry binds a member pointer to the JSON key that the decoder
// matches.
const json::RecordTable& manifestReference::jsonTable() {
  static const json::Field fields[] = {
      json::field<&manifestReference::Path>("path"),
      json::field<&manifestReference::SHA256>("sha256"),
      json::field<&manifestReference::SchemaVersion>("schema_version"),
  };
  // Built from the static fields array, so both have the same lifetime.
  static const json::RecordTable table{"manifestReference", fields};
  return table;
}

const json::RecordTable& windowsIdentity::jsonTable() {
  static const json::Field fields[] = {
      json::field<&windowsIdentity::AppUserModelID>("app_user_model_id"),
      json::field<&windowsIdentity::IconPath>("icon_path"),
      json::field<&windowsIdentity::IconSHA256>("icon_sha256"),
  };
  static const json::RecordTable table{"windowsIdentity", fields};
  return table;
}

// Nested records are decoded with their own tables: source_manifest and compiled_host_manifest
// share manifestReference's table. Calling this first initialises those tables if they are not
// already built.
const json::RecordTable& packageManifest::jsonTable() {
  static const json::Field fields[] = {
      json::field<&packageManifest::SchemaVersion>("schema_version"),
      json::field<&packageManifest::SourceSHA>("source_sha"),
      json::field<&packageManifest::SourceTreeSHA>("source_tree_sha"),
      json::field<&packageManifest::Platform>("platform"),
      json::field<&packageManifest::Architecture>("architecture"),
      json::nestedField<&packageManifest::SourceManifest>("source_manifest", manifestReference::jsonTable()),
      json::nestedField<&packageManifest::CompiledHostManifest>("compiled_host_manifest",
                                                                manifestReference::jsonTable()),
      json::nestedField<&packageManifest::WindowsIdentity>("windows_identity", windowsIdentity::jsonTable()),
      json::field<&packageManifest::PayloadSHA256>("payload_sha256"),
  };
  // readJSONFile<packageManifest> decodes against this table through Record::jsonTable(), with
  // undeclared keys refused.
  static const json::RecordTable table{"packageManifest", fields};
  return table;
}

// match is a bool field, unlike the text fields around it.
const json::RecordTable& sourceIdentity::jsonTable() {
  static const json::Field fields[] = {
      json::field<&sourceIdentity::Binding>("binding"),
      json::field<&sourceIdentity::HeadSHA>("head_sha"),
      json::field<&sourceIdentity::TreeSHA>("tree_sha"),
      json::field<&sourceIdentity::Match>("match"),
  };
  static const json::RecordTable table{"sourceIdentity", fields};
  return table;
}

// identity is decoded with sourceIdentity's table.
const json::RecordTable& sourceManifest::jsonTable() {
  static const json::Field fields[] = {
      json::field<&sourceManifest::SchemaVersion>("schema_version"),
      json::field<&sourceManifest::Status>("status"),
      json::nestedField<&sourceManifest::Identity>("identity", sourceIdentity::jsonTable()),
  };
  static const json::RecordTable table{"sourceManifest", fields};
  return table;
}

// native_host_patch_sha256 is the expected digest of the host patch file that
// checkInstalledDigests hashes beside the package manifest.
const json::RecordTable& upstreamSource::jsonTable() {
  static const json::Field fields[] = {
      json::field<&upstreamSource::Project>("project"),
      json::field<&upstreamSource::Ref>("ref"),
      json::field<&upstreamSource::Commit>("commit"),
      json::field<&upstreamSource::NativeHostPatchSHA256>("native_host_patch_sha256"),
  };
  static const json::RecordTable table{"upstreamSource", fields};
  return table;
}

// editor_targets and panes are text lists. checkExactHost joins them with commas, so their order
// in the JSON matters: eeschema must come before pcbnew.
const json::RecordTable& hostBridgeContract::jsonTable() {
  static const json::Field fields[] = {
      json::field<&hostBridgeContract::Protocol>("protocol"),
      json::field<&hostBridgeContract::KiCadVersion>("kicad_version"),
      json::field<&hostBridgeContract::Mode>("mode"),
      json::field<&hostBridgeContract::EditorTargets>("editor_targets"),
      json::field<&hostBridgeContract::Panes>("panes"),
      json::field<&hostBridgeContract::Canvas>("canvas"),
      json::field<&hostBridgeContract::CandidateMutationAuthority>("candidate_mutation_authority"),
      json::field<&hostBridgeContract::TrustedProjectWriteAuthority>("trusted_project_write_authority"),
      json::field<&hostBridgeContract::PayloadSHA256>("payload_sha256"),
  };
  static const json::RecordTable table{"hostBridgeContract", fields};
  return table;
}

// editor_sha256_by_target is looked up by the layout's editor target in runtimeDigestTable. A
// target that is absent gives an empty digest, which then fails the 64-character lowercase-hex
// check as a missing runtime digest.
const json::RecordTable& runtimeIdentity::jsonTable() {
  static const json::Field fields[] = {
      json::field<&runtimeIdentity::BridgeSHA256>("bridge_sha256"),
      json::field<&runtimeIdentity::EditorSHA256>("editor_sha256"),
      json::field<&runtimeIdentity::PCBSHA256>("pcb_sha256"),
      json::field<&runtimeIdentity::CLISHA256>("cli_sha256"),
      json::field<&runtimeIdentity::EditorSHA256ByTarget>("editor_sha256_by_target"),
  };
  static const json::RecordTable table{"runtimeIdentity", fields};
  return table;
}

// source_sha and source_tree_sha here must equal the package manifest's values;
// checkPackageIdentity compares them before any file is digested.
const json::RecordTable& nativeManifest::jsonTable() {
  static const json::Field fields[] = {
      json::field<&nativeManifest::SchemaVersion>("schema_version"),
      json::field<&nativeManifest::Product>("product"),
      json::field<&nativeManifest::Platform>("platform"),
      json::field<&nativeManifest::Architecture>("architecture"),
      json::field<&nativeManifest::SourceSHA>("source_sha"),
      json::field<&nativeManifest::SourceTreeSHA>("source_tree_sha"),
      json::nestedField<&nativeManifest::Upstream>("upstream", upstreamSource::jsonTable()),
      json::nestedField<&nativeManifest::HostBridge>("host_bridge", hostBridgeContract::jsonTable()),
      json::nestedField<&nativeManifest::RuntimeIdentity>("runtime_identity", runtimeIdentity::jsonTable()),
  };
  // This is the table that decodeExactJSON<nativeManifest> uses, with undeclared keys skipped
  // rather than refused.
  static const json::RecordTable table{"nativeManifest", fields};
  return table;
}

}  // namespace lumenstack
