// verifyInstallation from the package manifest outward, on package trees written by the fixture: one
// change per case, and the error that change must give.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "lumenstack/text.h"
#include "manifest/bound_file.h"
#include "manifest/seal.h"
#include "manifest/verification.h"
#include "package_fixture.h"

namespace lumenstack {
namespace {

using testing::fixtureSourceSHA;
using testing::PackageFixture;

// Reduces a verification to one comparable string: the literal "<success>" when verifyInstallation
// returns a value, else the error's message. Cases can then compare outcomes with one EXPECT_EQ.
std::string verifyText(const PackageFixture& f, const std::string& expectedDigest, const std::string& expectedSource) {
  const Result<verifiedInstall> got = verifyInstallation(expectedDigest, expectedSource, f.layout);
  return got ? "<success>" : got.error().message();
}

// Chooses which package manifest digest the simulated launcher expects for a case; runCases reads
// it twice, once to rewrite the tree and once to pick the digest.
enum class Rebuild {
  no,   // the change is made to the installed files after the release was built
  yes,  // the change is part of the release: manifests rewritten and resealed, launcher built for them
};

struct Case {
  std::string_view name;
  // A plain function pointer, so only capture-free lambdas fit, as in every case table below.
  void (*change)(PackageFixture&);
  Rebuild rebuild;
  std::string want;         // the exact error, or its fixed beginning when prefixOnly
  // When set, runCases also requires the result to be strictly longer than want, so a message that
  // stops right after the fixed beginning fails the case.
  bool prefixOnly = false;  // the rest is the decoder's or the OS's own wording
};

// Each case builds a fresh PackageFixture, so no change made by one case reaches the next.
void runCases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    PackageFixture f;
    // Taken before the change: it is the digest a launcher built for the untouched release would
    // carry.
    const std::string builtFor = f.packageManifestDigest;
    c.change(f);
    // Only a rebuilt case writes the tree again. Otherwise the change stays as the case made it
    // directly on disk.
    if (c.rebuild == Rebuild::yes) f.write();
    // With Rebuild::no the launcher keeps the old digest. Any byte change to the package manifest
    // itself then fails as compiledDigest, while changes to other files must be caught through the
    // records the manifest holds.
    const std::string launcherDigest = c.rebuild == Rebuild::yes ? f.packageManifestDigest : builtFor;
    // The source revision is always the fixture's. Source revision mismatches are tried only in
    // BuildTimeSettings.
    const std::string got = verifyText(f, launcherDigest, std::string(fixtureSourceSHA));
    if (c.prefixOnly) {
      EXPECT_TRUE(got.starts_with(c.want) && got.size() > c.want.size())
          << c.name << "\n  got:  " << got << "\n  want: " << c.want << "...";
    } else {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

std::string upper(std::string_view text) { return asciiUpper(text); }

// Exact messages shared by several cases below; a case fails if verifyInstallation words them
// differently.
const std::string integrity = "Windows package manifest integrity check failed";
const std::string packageIdentity = "Windows package identity is invalid";
const std::string applicationIdentity = "Windows application identity is invalid";
const std::string notBound = "source manifest is not bound to this exact release";
const std::string compiledDigest = "package manifest does not match the launcher-compiled digest";

TEST(VerifyInstallationTest, AcceptsTheExactReleaseAndReturnsItsRecords) {
  PackageFixture f;
  const Result<verifiedInstall> got =
      verifyInstallation(f.packageManifestDigest, std::string(fixtureSourceSHA), f.layout);
  ASSERT_TRUE(got) << got.error().message();
  // The reported digest is of the manifest's bytes as read from disk, not of a re-encoding of the
  // decoded record.
  EXPECT_EQ(got->packageManifestSHA256, sha256Text(testing::readFile(f.layout.packageManifest)));
  EXPECT_EQ(got->packageManifest.SourceSHA, fixtureSourceSHA);
  EXPECT_EQ(got->packageManifest.SourceTreeSHA, testing::fixtureTreeSHA);
  EXPECT_EQ(got->nativeManifest.HostBridge.PayloadSHA256, std::string(64, 'c'));
  EXPECT_EQ(got->nativeManifest.RuntimeIdentity.CLISHA256, sha256Text("kicad-cli program"));
}

TEST(VerifyInstallationTest, BuildTimeSettings) {
  PackageFixture f;
  const std::string source(fixtureSourceSHA);
  struct Row {
    std::string_view name;
    std::string digest;
    std::string source;
    std::string want;
  };
  // The upper-case row shows the digest comparison is exact text, not case-insensitive hex. The
  // last row shows an empty expected source revision skips the source comparison instead of
  // failing it.
  const Row rows[] = {
      {"digest empty", "", source, compiledDigest},
      {"digest in upper case", upper(f.packageManifestDigest), source, compiledDigest},
      {"digest of another file", std::string(64, 'a'), source, compiledDigest},
      {"other source revision", f.packageManifestDigest, std::string(40, 'f'),
       "package source SHA differs from the launcher-compiled source SHA"},
      {"no source revision", f.packageManifestDigest, "", "<success>"},
  };
  for (const Row& r : rows) EXPECT_EQ(verifyText(f, r.digest, r.source), r.want) << r.name;
}

TEST(VerifyInstallationTest, PackageManifestSealAndIdentity) {
  const Case cases[] = {
      {"re-indented",
       [](PackageFixture& f) {
         // Only whitespace changes, with no rebuild. The seal still holds, as
         // ReformattingKeepsTheSealValid shows, but the file's bytes no longer match the
         // launcher's digest.
         f.writePackageManifestText(testing::reindented(testing::packageManifestJSON(f.package)));
       },
       Rebuild::no, compiledDigest},
      {"sealed value changed without a new seal",
       [](PackageFixture& f) {
         // The seal is left as it was. The same tree value goes into the package, source and
         // native records, so no cross-record mismatch is met first, and only the stale seal can
         // fail.
         f.reseal = false;
         f.package.SourceTreeSHA = f.source.Identity.TreeSHA = f.native.SourceTreeSHA = std::string(40, 'd');
       },
       Rebuild::yes, integrity},
      {"seal in upper case",
       [](PackageFixture& f) {
         f.reseal = false;
         // With resealing off, changing only the case of the sealed payload digest is enough to
         // fail the integrity check.
         f.package.PayloadSHA256 = upper(f.package.PayloadSHA256);
       },
       Rebuild::yes, integrity},
      {"schema", [](PackageFixture& f) { f.package.SchemaVersion = "lumenstack.windows_package_manifest.v2"; },
       Rebuild::yes, packageIdentity},
      {"platform", [](PackageFixture& f) { f.package.Platform = "Windows"; }, Rebuild::yes, packageIdentity},
      {"architecture amd64", [](PackageFixture& f) { f.package.Architecture = "amd64"; }, Rebuild::yes,
       packageIdentity},
      {"source revision in upper case", [](PackageFixture& f) { f.package.SourceSHA = upper(f.package.SourceSHA); },
       Rebuild::yes, packageIdentity},
      {"source tree too short", [](PackageFixture& f) { f.package.SourceTreeSHA.pop_back(); }, Rebuild::yes,
       packageIdentity},
      {"AppUserModelID", [](PackageFixture& f) { f.package.WindowsIdentity.AppUserModelID = "org.lumenstack.Other"; },
       Rebuild::yes, applicationIdentity},
      {"icon path with backslashes",
       [](PackageFixture& f) {
         // The icon file is also removed. If the path were accepted and the file read, the error
         // would be the missing-file one rather than applicationIdentity. That proves the
         // backslash path is refused before any read.
         f.package.WindowsIdentity.IconPath = "share\\lumenstack-kicad\\lumenstack-kicad.ico";
         // Refused before any file is read: the icon is not there either.
         std::filesystem::remove(f.at("share/lumenstack-kicad/lumenstack-kicad.ico"));
         // Keeps the fixture from redigesting references, which would need the icon just removed.
         f.redigestReferences = false;
       },
       Rebuild::yes, applicationIdentity},
      {"icon digest in upper case",
       [](PackageFixture& f) {
         // Keeps the upper-cased icon digest as written, so the identity check, not a recomputed
         // digest, decides.
         f.redigestReferences = false;
         f.package.WindowsIdentity.IconSHA256 = upper(f.package.WindowsIdentity.IconSHA256);
       },
       Rebuild::yes, applicationIdentity},
      {"icon changed",
       [](PackageFixture& f) { f.replaceFile("share/lumenstack-kicad/lumenstack-kicad.ico", "other icon"); },
       Rebuild::no, "Windows application icon digest mismatch"},
      {"icon missing",
       [](PackageFixture& f) { std::filesystem::remove(f.at("share/lumenstack-kicad/lumenstack-kicad.ico")); },
       Rebuild::no, "required package file is missing or not regular: share/lumenstack-kicad/lumenstack-kicad.ico"},
  };
  runCases(cases);
}

TEST(VerifyInstallationTest, ReformattingKeepsTheSealValid) {
  PackageFixture f;
  // Writes the re-indented manifest in place of the fixture's own text. The success at the end
  // shows packageManifestDigest follows the newly written file.
  f.writePackageManifestText(testing::reindented(testing::packageManifestJSON(f.package)));
  packageManifest decoded;
  ASSERT_TRUE(readJSONFile(f.layout.packageManifest, decoded));
  // The seal is still accepted after re-indenting, so it is checked against decoded values rather
  // than the file's layout.
  EXPECT_TRUE(verifyPackageSeal(decoded));
  EXPECT_EQ(verifyText(f, f.packageManifestDigest, ""), "<success>");
}

TEST(VerifyInstallationTest, SourceManifest) {
  const Case cases[] = {
      {"changed after the release",
       [](PackageFixture& f) {
         // Unlike the package manifest's seal, the source manifest is held to its recorded digest
         // byte for byte: re-indenting alone is a mismatch.
         f.replaceFile("share/lumenstack-kicad/LUMENSTACK-SOURCE-MANIFEST.json",
                       testing::reindented(testing::sourceManifestJSON(f.source)));
       },
       Rebuild::no, "source manifest digest mismatch"},
      {"reference with a .. segment",
       [](PackageFixture& f) { f.package.SourceManifest.Path = "share/../share/lumenstack-kicad/x.json"; },
       Rebuild::yes, R"(manifest path is unsafe: "share/../share/lumenstack-kicad/x.json")"},
      {"not JSON", [](PackageFixture& f) { f.rawSourceManifest = R"({"schema_version":"lumenstack.source_manifest.v1",)"; }, Rebuild::yes, "decode source manifest: ",
       true},
      {"match false", [](PackageFixture& f) { f.source.Identity.Match = false; }, Rebuild::yes, notBound},
      {"status failed", [](PackageFixture& f) { f.source.Status = "failed"; }, Rebuild::yes, notBound},
      {"schema other than the reference's",
       [](PackageFixture& f) { f.source.SchemaVersion = "lumenstack.source_manifest.v2"; }, Rebuild::yes, notBound},
      {"binding", [](PackageFixture& f) { f.source.Identity.Binding = "expected_repository_head"; }, Rebuild::yes,
       notBound},
      {"head revision", [](PackageFixture& f) { f.source.Identity.HeadSHA = std::string(40, 'f'); }, Rebuild::yes,
       notBound},
      {"tree", [](PackageFixture& f) { f.source.Identity.TreeSHA = std::string(40, 'f'); }, Rebuild::yes, notBound},
  };
  runCases(cases);
}

TEST(VerifyInstallationTest, CompiledHostManifestFile) {
  const Case cases[] = {
      {"changed after the release",
       [](PackageFixture& f) { f.replaceFile("share/lumenstack-kicad/LUMENSTACK-NATIVE-PACKAGE-MANIFEST.json", "{}"); },
       Rebuild::no, "compiled-host manifest digest mismatch"},
      {"reference into a directory that does not exist",
       [](PackageFixture& f) { f.package.CompiledHostManifest.Path = "share/absent/native.json"; }, Rebuild::yes,
       "resolve manifest parent: ", true},
      {"not an object", [](PackageFixture& f) { f.rawNativeManifest = "[]"; }, Rebuild::yes,
       "decode compiled-host manifest: ", true},
      {"trailing data", [](PackageFixture& f) { f.rawNativeManifest = testing::nativeManifestJSON(f.native) + "{}"; },
       Rebuild::yes, "decode compiled-host manifest: trailing JSON data"},
  };
  runCases(cases);
}

TEST(VerifyInstallationTest, UndeclaredKeysAreRefusedOnlyInThePackageManifest) {
  PackageFixture f;
  std::string withExtra = testing::packageManifestJSON(f.package);
  // Index 1 is just after the opening brace, so the undeclared key becomes the first member of the
  // otherwise valid object.
  withExtra.insert(1, R"("signed_by":"nobody",)");
  f.writePackageManifestText(withExtra);
  const std::string got = verifyText(f, f.packageManifestDigest, "");
  EXPECT_TRUE(got.starts_with("decode LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json: ")) << got;

  PackageFixture g;
  // substr(1) drops the opening brace so the extra member is spliced in first. Success below shows
  // the source and compiled-host decoders tolerate undeclared keys, nested values included.
  g.rawSourceManifest = R"({"extra":[1,{"x":null}],)" + testing::sourceManifestJSON(g.source).substr(1);
  g.rawNativeManifest = R"({"extra":true,)" + testing::nativeManifestJSON(g.native).substr(1);
  g.write();
  EXPECT_EQ(verifyText(g, g.packageManifestDigest, ""), "<success>");
}

TEST(VerifyInstallationTest, MissingPackageManifestComesBeforeTheDigest) {
  PackageFixture f;
  std::filesystem::remove(f.layout.packageManifest);
  // The digest is empty and still is not what fails: the manifest's absence is reported before any
  // digest comparison.
  EXPECT_EQ(verifyText(f, "", ""), "required manifest is missing or not regular: " + f.layout.packageManifest);
}

TEST(VerifyInstallationTest, ReferenceLeavingTheRootThroughALink) {
  if (!LUMENSTACK_TEST_UNIX_LINKS) {
    GTEST_SKIP() << "Wine shows no Unix link as a reparse point, so links are tested on the native twin only";
  }
  PackageFixture f;
  const std::string outside = hostpath::join({f.directory.path(), "outside"});
  testing::writeFile(hostpath::join({outside, "LUMENSTACK-SOURCE-MANIFEST.json"}),
                     testing::sourceManifestJSON(f.source));
  // The path has no ".." segment, yet through this directory link it resolves outside the root.
  // The check must follow links, not just inspect the path's text.
  std::filesystem::create_directory_symlink(outside, f.at("share/elsewhere"));
  f.package.SourceManifest.Path = "share/elsewhere/LUMENSTACK-SOURCE-MANIFEST.json";
  f.write();
  EXPECT_EQ(verifyText(f, f.packageManifestDigest, ""), "manifest path leaves the install root");
}

}  // namespace
}  // namespace lumenstack
