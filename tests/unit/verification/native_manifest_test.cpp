// verifyNativeManifest: the compiled-host manifest's identity and exact host contract, then the installed
// executables and the host patch, found through the layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "lumenstack/path.h"
#include "manifest/native_manifest.h"
#include "package_fixture.h"

namespace lumenstack {
namespace {

using testing::PackageFixture;

// One table row: a change applied to a fresh fixture, and the exact message verifyNativeManifest
// must give, compared as a string.
struct Case {
  std::string_view name;
  void (*change)(PackageFixture&);
  std::string want;  // "<success>" or the exact error
};

// Moves both the target name and the editor path, so the layout stays consistent and only the
// digest under test differs.
void useEeschema(PackageFixture& f) {
  f.layout.editorTarget = "eeschema";
  f.layout.editor = hostpath::join({f.layout.bin, "eeschema.exe"});
}

// EXPECT rather than ASSERT, so every row runs and each failure is tagged with its row's name.
void runCases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    PackageFixture f;
    c.change(f);
    const Status got = verifyNativeManifest(f.native, f.package, f.layout);
    EXPECT_EQ(got ? "<success>" : got.error().message(), c.want) << c.name;
  }
}

// Every identity field yields this one message, so these rows show which fields are checked, not
// which one failed.
const std::string identity = "compiled-host manifest package identity is invalid";
const std::string notExactHost = "manifest is not the exact compiled KiCad 10.0.5 host";

TEST(VerifyNativeManifestTest, PackageIdentity) {
  // Both x64 and amd64 pass and arm64 fails. The 40-character 'f' revisions differ from the
  // package manifest's values, which the fixture copied into native.
  const Case cases[] = {
      {"as built", [](PackageFixture&) {}, "<success>"},
      {"architecture amd64 accepted here", [](PackageFixture& f) { f.native.Architecture = "amd64"; }, "<success>"},
      {"schema", [](PackageFixture& f) { f.native.SchemaVersion = "lumenstack.native_package_manifest.v2"; }, identity},
      {"product", [](PackageFixture& f) { f.native.Product = "lumenstack-kicad"; }, identity},
      {"platform", [](PackageFixture& f) { f.native.Platform = "linux"; }, identity},
      {"architecture arm64", [](PackageFixture& f) { f.native.Architecture = "arm64"; }, identity},
      {"source revision", [](PackageFixture& f) { f.native.SourceSHA = std::string(40, 'f'); }, identity},
      {"source tree", [](PackageFixture& f) { f.native.SourceTreeSHA = std::string(40, 'f'); }, identity},
  };
  runCases(cases);
}

TEST(VerifyNativeManifestTest, ExactHost) {
  // A reordered two-element target list fails, while the same names joined into one element pass,
  // and joined panes pass too; the rows record that behavior as it stands.
  const Case cases[] = {
      {"project", [](PackageFixture& f) { f.native.Upstream.Project = "KiCad"; }, notExactHost},
      {"ref", [](PackageFixture& f) { f.native.Upstream.Ref = "10.0.4"; }, notExactHost},
      {"commit", [](PackageFixture& f) { f.native.Upstream.Commit.back() = 'd'; }, notExactHost},
      {"protocol", [](PackageFixture& f) { f.native.HostBridge.Protocol = "lumenstack.native_host.v2"; }, notExactHost},
      {"kicad version", [](PackageFixture& f) { f.native.HostBridge.KiCadVersion = "10.0"; }, notExactHost},
      {"mode", [](PackageFixture& f) { f.native.HostBridge.Mode = "python_plugin"; }, notExactHost},
      {"editor targets reordered", [](PackageFixture& f) { f.native.HostBridge.EditorTargets = {"pcbnew", "eeschema"}; },
       notExactHost},
      {"editor targets as one element", [](PackageFixture& f) { f.native.HostBridge.EditorTargets = {"eeschema,pcbnew"}; },
       "<success>"},
      {"panes missing one", [](PackageFixture& f) { f.native.HostBridge.Panes = {"LumenstackEeschema"}; }, notExactHost},
      {"panes as one element",
       [](PackageFixture& f) { f.native.HostBridge.Panes = {"LumenstackEeschema,LumenstackPCB"}; }, "<success>"},
      {"canvas", [](PackageFixture& f) { f.native.HostBridge.Canvas = "kicad_gal"; }, notExactHost},
      {"candidate mutation authority", [](PackageFixture& f) { f.native.HostBridge.CandidateMutationAuthority = true; },
       notExactHost},
      {"trusted project write authority",
       [](PackageFixture& f) { f.native.HostBridge.TrustedProjectWriteAuthority = true; }, notExactHost},
      {"payload digest missing", [](PackageFixture& f) { f.native.HostBridge.PayloadSHA256.clear(); }, notExactHost},
      {"payload digest in upper case", [](PackageFixture& f) { f.native.HostBridge.PayloadSHA256 = std::string(64, 'C'); },
       notExactHost},
  };
  runCases(cases);
}

TEST(VerifyNativeManifestTest, RuntimeDigests) {
  // The compared digest follows the layout's editor target. For eeschema it is the
  // EditorSHA256ByTarget member; for pcbnew it is PCBSHA256, and that target's member is ignored.
  // EditorSHA256 is never compared, and an upper-case digest counts as missing.
  const Case cases[] = {
      {"eeschema target without its member",
       [](PackageFixture& f) {
         // useEeschema first, so the erased member is the one the check looks up.
         useEeschema(f);
         f.native.RuntimeIdentity.EditorSHA256ByTarget.erase("eeschema");
       },
       "compiled-host runtime digest is missing for eeschema.exe"},
      {"eeschema target, editor replaced",
       [](PackageFixture& f) {
         useEeschema(f);
         f.replaceFile("bin/eeschema.exe", "other editor");
       },
       "package-owned runtime digest mismatch: eeschema.exe"},
      {"pcbnew target with an empty pcb digest",
       [](PackageFixture& f) { f.native.RuntimeIdentity.PCBSHA256.clear(); },
       "compiled-host runtime digest is missing for pcbnew.exe"},
      {"pcbnew target ignores its by-target member",
       [](PackageFixture& f) { f.native.RuntimeIdentity.EditorSHA256ByTarget["pcbnew"] = "not a digest"; },
       "<success>"},
      {"editor digest is carried, never compared",
       [](PackageFixture& f) { f.native.RuntimeIdentity.EditorSHA256.clear(); }, "<success>"},
      {"bridge digest in upper case",
       [](PackageFixture& f) { f.native.RuntimeIdentity.BridgeSHA256 = std::string(64, 'A'); },
       "compiled-host runtime digest is missing for lumenstack-kicad-native-bridge.exe"},
      {"kicad-cli replaced", [](PackageFixture& f) { f.replaceFile("bin/kicad-cli.exe", "other cli"); },
       "package-owned runtime digest mismatch: kicad-cli.exe"},
      {"bridge and kicad-cli at one path: digested once, as kicad-cli",
       [](PackageFixture& f) {
         // With bridge and kicad-cli at one path, the file is digested once, as kicad-cli, so the
         // emptied bridge digest is never examined.
         f.layout.bridge = f.layout.cli;
         f.native.RuntimeIdentity.BridgeSHA256.clear();
       },
       "<success>"},
  };
  runCases(cases);

  // Kept outside the table because the expected message holds the fixture's own bridge path, which
  // a fixed string in a row cannot.
  PackageFixture f;
  std::filesystem::remove(f.at("bin/lumenstack-kicad-native-bridge.exe"));
  const Status missing = verifyNativeManifest(f.native, f.package, f.layout);
  EXPECT_EQ(missing ? "<success>" : missing.error().message(),
            "required package file is missing or not regular: " + f.layout.bridge);
}

TEST(VerifyNativeManifestTest, HostPatch) {
  PackageFixture f;
  // The full path is taken before the file is removed, for the missing-file message below.
  const std::string patch = f.at("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch");
  f.replaceFile("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch", "other patch\n");
  const Status changed = verifyNativeManifest(f.native, f.package, f.layout);
  // The patch has its own message, distinct from the runtime digest mismatch.
  EXPECT_EQ(changed ? "<success>" : changed.error().message(), "compiled-host source patch digest mismatch");

  // Same fixture with the patch now gone: removal gives the missing-file message with the full
  // path instead of the digest mismatch.
  std::filesystem::remove(patch);
  const Status missing = verifyNativeManifest(f.native, f.package, f.layout);
  EXPECT_EQ(missing ? "<success>" : missing.error().message(),
            "required package file is missing or not regular: " + patch);
}

}  // namespace
}  // namespace lumenstack
