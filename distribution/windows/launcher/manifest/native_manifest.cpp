#include "manifest/native_manifest.h"

#include <map>
#include <string>

#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "manifest/bound_file.h"

namespace lumenstack {
namespace {

std::string joined(const json::TextList& elements) {
  std::string text;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i != 0) text.push_back(',');
    text += elements[i];
  }
  return text;
}

Status checkPackageIdentity(const nativeManifest& m, const packageManifest& package) {
  if (m.SchemaVersion != "lumenstack.native_package_manifest.v1" || m.Product != "lumenstack-kicad-native" ||
      m.Platform != "windows" || (m.Architecture != "x64" && m.Architecture != "amd64") ||
      m.SourceSHA != package.SourceSHA || m.SourceTreeSHA != package.SourceTreeSHA) {
    return fail("compiled-host manifest package identity is invalid");
  }
  return {};
}

Status checkExactHost(const nativeManifest& m) {
  const upstreamSource& upstream = m.Upstream;
  const hostBridgeContract& bridge = m.HostBridge;
  if (upstream.Project != "kicad" || upstream.Ref != "10.0.5" ||
      upstream.Commit != "18fb9289ff0efdca53c0352ed81a0973f0a6b58c" || bridge.Protocol != "lumenstack.native_host.v1" ||
      bridge.KiCadVersion != "10.0.5" || bridge.Mode != "compiled_kicad_aui" ||
      joined(bridge.EditorTargets) != "eeschema,pcbnew" || joined(bridge.Panes) != "LumenstackEeschema,LumenstackPCB" ||
      bridge.Canvas != "kicad_gal_view_item" || bridge.CandidateMutationAuthority ||
      bridge.TrustedProjectWriteAuthority || !isLowerHex(bridge.PayloadSHA256, 64)) {
    return fail("manifest is not the exact compiled KiCad 10.0.5 host");
  }
  return {};
}

// Executable path => expected digest, one entry per path: a later role for the same path replaces the
// earlier one, so a file named twice is digested once.
std::map<std::string, std::string> runtimeDigestTable(const runtimeIdentity& identity, const installLayout& layout) {
  std::map<std::string, std::string> table;
  table.insert_or_assign(layout.bridge, identity.BridgeSHA256);
  const auto byTarget = identity.EditorSHA256ByTarget.find(layout.editorTarget);
  table.insert_or_assign(layout.editor,
                         byTarget == identity.EditorSHA256ByTarget.end() ? std::string() : byTarget->second);
  table.insert_or_assign(layout.cli, identity.CLISHA256);
  if (layout.editorTarget == "pcbnew") table.insert_or_assign(layout.editor, identity.PCBSHA256);
  return table;
}

Status checkRuntimeDigests(const runtimeIdentity& identity, const installLayout& layout) {
  for (const auto& [path, expected] : runtimeDigestTable(identity, layout)) {
    if (!isLowerHex(expected, 64)) return fail("compiled-host runtime digest is missing for " + hostpath::base(path));
    const Result<std::string> actual = hashRegularFile(path);
    if (!actual) return std::unexpected(actual.error());
    if (*actual != expected) return fail("package-owned runtime digest mismatch: " + hostpath::base(path));
  }
  return {};
}

Status checkHostPatch(const upstreamSource& upstream, const installLayout& layout) {
  const std::string patch = hostpath::join({hostpath::dir(layout.packageManifest), hostPatchDirectory, hostPatchFileName});
  const Result<std::string> actual = hashRegularFile(patch);
  if (!actual) return std::unexpected(actual.error());
  if (*actual != upstream.NativeHostPatchSHA256) return fail("compiled-host source patch digest mismatch");
  return {};
}

}  // namespace

Status verifyNativeManifest(const nativeManifest& manifest, const packageManifest& package, const installLayout& layout) {
  if (Status identity = checkPackageIdentity(manifest, package); !identity) return identity;
  if (Status host = checkExactHost(manifest); !host) return host;
  if (Status runtime = checkRuntimeDigests(manifest.RuntimeIdentity, layout); !runtime) return runtime;
  return checkHostPatch(manifest.Upstream, layout);
}

}  // namespace lumenstack
