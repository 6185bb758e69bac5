#include "manifest/native_manifest.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "manifest/file_digests.h"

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

struct RuntimeDigest {
  std::string path;
  std::string expected;
};

// Executable path => expected digest, in the order of the assignments (bridge, editor, kicad-cli). A
// later assignment to a path already present replaces its digest where it stands, so a file named
// twice is digested once.
std::vector<RuntimeDigest> runtimeDigestTable(const runtimeIdentity& identity, const installLayout& layout) {
  std::vector<RuntimeDigest> table;
  const auto assign = [&table](const std::string& path, const std::string& expected) {
    const auto entry = std::ranges::find(table, path, &RuntimeDigest::path);
    if (entry != table.end()) {
      entry->expected = expected;
    } else {
      table.push_back({path, expected});
    }
  };
  assign(layout.bridge, identity.BridgeSHA256);
  const auto byTarget = identity.EditorSHA256ByTarget.find(layout.editorTarget);
  assign(layout.editor, byTarget == identity.EditorSHA256ByTarget.end() ? std::string() : byTarget->second);
  assign(layout.cli, identity.CLISHA256);
  if (layout.editorTarget == "pcbnew") assign(layout.editor, identity.PCBSHA256);
  return table;
}

// The runtime table's executables in table order, then the host patch, all digested at once. The
// reported error is the one a pass over them one after another would meet first. An entry whose
// expected digest is malformed ends that pass before it is hashed, so nothing from it on is hashed.
Status checkInstalledDigests(const nativeManifest& manifest, const installLayout& layout) {
  std::vector<ExpectedFileDigest> files;
  std::optional<Error> missing;
  for (RuntimeDigest& entry : runtimeDigestTable(manifest.RuntimeIdentity, layout)) {
    const std::string name = hostpath::base(entry.path);
    if (!isLowerHex(entry.expected, 64)) {
      missing = Error("compiled-host runtime digest is missing for " + name);
      break;
    }
    files.push_back({std::move(entry.path), std::move(entry.expected), "package-owned runtime digest mismatch: " + name});
  }
  if (!missing) {
    files.push_back({hostpath::join({hostpath::dir(layout.packageManifest), hostPatchDirectory, hostPatchFileName}),
                     manifest.Upstream.NativeHostPatchSHA256, "compiled-host source patch digest mismatch"});
  }
  if (Status digests = checkFileDigests(files); !digests) return digests;
  if (missing) return std::unexpected(std::move(*missing));
  return {};
}

}  // namespace

Status verifyNativeManifest(const nativeManifest& manifest, const packageManifest& package, const installLayout& layout) {
  if (Status identity = checkPackageIdentity(manifest, package); !identity) return identity;
  if (Status host = checkExactHost(manifest); !host) return host;
  return checkInstalledDigests(manifest, layout);
}

}  // namespace lumenstack
