// The manifest records, each with the JSON key of every field.
#pragma once

#include <string>

#include "lumenstack/json_reader.h"

namespace lumenstack {

struct manifestReference {
  std::string Path;           // "path"
  std::string SHA256;         // "sha256"
  std::string SchemaVersion;  // "schema_version"
  static const json::RecordTable& jsonTable();
};

struct windowsIdentity {
  std::string AppUserModelID;  // "app_user_model_id"
  std::string IconPath;        // "icon_path"
  std::string IconSHA256;      // "icon_sha256"
  static const json::RecordTable& jsonTable();
};

struct packageManifest {
  std::string SchemaVersion;                  // "schema_version"
  std::string SourceSHA;                      // "source_sha"
  std::string SourceTreeSHA;                  // "source_tree_sha"
  std::string Platform;                       // "platform"
  std::string Architecture;                   // "architecture"
  manifestReference SourceManifest;           // "source_manifest"
  manifestReference CompiledHostManifest;     // "compiled_host_manifest"
  windowsIdentity WindowsIdentity;            // "windows_identity"
  std::string PayloadSHA256;                  // "payload_sha256": the seal
  static const json::RecordTable& jsonTable();
};

struct sourceIdentity {
  std::string Binding;  // "binding"
  std::string HeadSHA;  // "head_sha"
  std::string TreeSHA;  // "tree_sha"
  bool Match = false;   // "match"
  static const json::RecordTable& jsonTable();
};

struct sourceManifest {
  std::string SchemaVersion;  // "schema_version"
  std::string Status;         // "status"
  sourceIdentity Identity;    // "identity"
  static const json::RecordTable& jsonTable();
};

struct upstreamSource {
  std::string Project;                // "project"
  std::string Ref;                    // "ref"
  std::string Commit;                 // "commit"
  std::string NativeHostPatchSHA256;  // "native_host_patch_sha256"
  static const json::RecordTable& jsonTable();
};

struct hostBridgeContract {
  std::string Protocol;                       // "protocol"
  std::string KiCadVersion;                   // "kicad_version"
  std::string Mode;                           // "mode"
  json::TextList EditorTargets;               // "editor_targets"
  json::TextList Panes;                       // "panes"
  std::string Canvas;                         // "canvas"
  bool CandidateMutationAuthority = false;    // "candidate_mutation_authority"
  bool TrustedProjectWriteAuthority = false;  // "trusted_project_write_authority"
  std::string PayloadSHA256;                  // "payload_sha256"
  static const json::RecordTable& jsonTable();
};

struct runtimeIdentity {
  std::string BridgeSHA256;               // "bridge_sha256"
  std::string EditorSHA256;               // "editor_sha256"
  std::string PCBSHA256;                  // "pcb_sha256"
  std::string CLISHA256;                  // "cli_sha256"
  json::TextMap EditorSHA256ByTarget;     // "editor_sha256_by_target"
  static const json::RecordTable& jsonTable();
};

struct nativeManifest {
  std::string SchemaVersion;        // "schema_version"
  std::string Product;              // "product"
  std::string Platform;             // "platform"
  std::string Architecture;         // "architecture"
  std::string SourceSHA;            // "source_sha"
  std::string SourceTreeSHA;        // "source_tree_sha"
  upstreamSource Upstream;          // "upstream"
  hostBridgeContract HostBridge;    // "host_bridge"
  runtimeIdentity RuntimeIdentity;  // "runtime_identity"
  static const json::RecordTable& jsonTable();
};

}  // namespace lumenstack
