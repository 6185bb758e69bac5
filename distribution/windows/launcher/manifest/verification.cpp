/*
 * Verifies an installation by reading the package manifest named by the layout and working outward
 * through the files it names. verifyInstallation fills one verifiedInstall in place: the package
 * manifest is decoded into it first, the native manifest later, and the digest is stored only
 * after every check passes. readDeclared ties each named file to the install prefix and to the
 * digest the manifest declares. Every check returns at its first failure, so the caller never
 * receives a partly filled record. verifySourceManifest is also exposed on its own.
 */
#include "manifest/verification.h"

#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "manifest/bound_file.h"
#include "manifest/native_manifest.h"
#include "manifest/seal.h"
#include "process_settings.h"

namespace lumenstack {
namespace {

// The package manifest's schema_version must equal this text exactly.
constexpr std::string_view packageSchema = "lumenstack.windows_package_manifest.v1";
// A path relative to the install prefix, since readDeclared resolves it through layout.prefix.
constexpr std::string_view packageIconPath = "share/lumenstack-kicad/lumenstack-kicad.ico";

// The width the source and tree revisions must have, in lowercase hex only.
bool isRevision(std::string_view text) { return isLowerHex(text, 40); }
bool isDigest(std::string_view text) { return isLowerHex(text, 64); }

// Every fixed value and both revision formats are checked together, and any failure gives the same
// message.
Status checkPackageIdentity(const packageManifest& m) {
  if (m.SchemaVersion != packageSchema || m.Platform != "windows" || m.Architecture != "x64" ||
      !isRevision(m.SourceSHA) || !isRevision(m.SourceTreeSHA)) {
    return fail("Windows package identity is invalid");
  }
  return {};
}

// The AppUserModelID must equal the one the launcher's process settings use, so the installed
// identity and the running process agree.
Status checkApplicationIdentity(const windowsIdentity& identity) {
  if (identity.AppUserModelID != packageAppUserModelID || identity.IconPath != packageIconPath ||
      !isDigest(identity.IconSHA256)) {
    return fail("Windows application identity is invalid");
  }
  return {};
}

// A file named by the package manifest, inside the root and with exactly the digest it declares.
Result<FileContent> readDeclared(const installLayout& layout, const std::string& path, const std::string& digest,
                                 std::string_view mismatch) {
  // Errors from readBoundFile pass through unchanged, and only a digest difference gets the
  // caller's message.
  Result<FileContent> content = readBoundFile(layout.prefix, path);
  if (!content) return content;
  if (content->digest != digest) return fail(std::string(mismatch));
  return content;
}

}  // namespace

// Status must be exactly "passed" and Match true. HeadSHA and TreeSHA are compared with the
// package's values, which verifyInstallation has already checked to be 40-digit lowercase hex.
Status verifySourceManifest(const sourceManifest& source, const packageManifest& package) {
  const sourceIdentity& identity = source.Identity;
  if (source.SchemaVersion != package.SourceManifest.SchemaVersion || source.Status != "passed" ||
      identity.Binding != "expected_repository_head_tree" || !identity.Match || identity.HeadSHA != package.SourceSHA ||
      identity.TreeSHA != package.SourceTreeSHA) {
    return fail("source manifest is not bound to this exact release");
  }
  return {};
}

Result<verifiedInstall> verifyInstallation(const std::string& expectedPackageManifestSHA256,
                                           const std::string& expectedSourceSHA, const installLayout& layout) {
  verifiedInstall install;
  packageManifest& package = install.packageManifest;
  // The digest is taken over the file's bytes as read, so unlike the seal it also covers
  // formatting.
  Result<FileContent> manifestFile = readJSONFile(layout.packageManifest, package);
  if (!manifestFile) return std::unexpected(manifestFile.error());
  // A malformed compiled-in digest fails here even if the file's digest happens to equal it.
  if (!isDigest(expectedPackageManifestSHA256) || manifestFile->digest != expectedPackageManifestSHA256) {
    return fail("package manifest does not match the launcher-compiled digest");
  }
  // The seal runs before the identity checks, so a tampered value reports the integrity failure
  // first.
  if (Status sealed = verifyPackageSeal(package); !sealed) return std::unexpected(sealed.error());
  if (Status identity = checkPackageIdentity(package); !identity) return std::unexpected(identity.error());
  // An empty expected source SHA skips this comparison; any other value must match exactly.
  if (!expectedSourceSHA.empty() && package.SourceSHA != expectedSourceSHA) {
    return fail("package source SHA differs from the launcher-compiled source SHA");
  }
  const windowsIdentity& windows = package.WindowsIdentity;
  if (Status identity = checkApplicationIdentity(windows); !identity) return std::unexpected(identity.error());
  // The icon's bytes are discarded; only its place inside the root and its digest are checked.
  if (Result<FileContent> icon =
          readDeclared(layout, windows.IconPath, windows.IconSHA256, "Windows application icon digest mismatch");
      !icon) {
    return std::unexpected(icon.error());
  }

  const manifestReference& sourceReference = package.SourceManifest;
  const Result<FileContent> sourceFile =
      readDeclared(layout, sourceReference.Path, sourceReference.SHA256, "source manifest digest mismatch");
  if (!sourceFile) return std::unexpected(sourceFile.error());
  sourceManifest source;
  if (Status decoded = decodeExactJSON(sourceFile->bytes, source); !decoded) {
    // The decode error keeps its text behind the prefix "decode source manifest".
    return wrap("decode source manifest", decoded.error());
  }
  if (Status bound = verifySourceManifest(source, package); !bound) return std::unexpected(bound.error());

  const manifestReference& hostReference = package.CompiledHostManifest;
  const Result<FileContent> hostFile =
      readDeclared(layout, hostReference.Path, hostReference.SHA256, "compiled-host manifest digest mismatch");
  if (!hostFile) return std::unexpected(hostFile.error());
  // The file is decoded straight into the result, and verifyNativeManifest then checks it against
  // the package manifest and the layout.
  if (Status decoded = decodeExactJSON(hostFile->bytes, install.nativeManifest); !decoded) {
    return wrap("decode compiled-host manifest", decoded.error());
  }
  if (Status host = verifyNativeManifest(install.nativeManifest, package, layout); !host) {
    return std::unexpected(host.error());
  }

  // This is reached only after every check, and at this point the value equals
  // expectedPackageManifestSHA256.
  install.packageManifestSHA256 = std::move(manifestFile->digest);
  return install;
}

}  // namespace lumenstack
