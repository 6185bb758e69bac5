// A complete, valid package tree in a fresh temporary directory, described by the three manifest
// records. A test changes a record or a file and calls write() again; write() recomputes every digest
// and the seal (with the launcher's own seal code) unless told otherwise, so a test breaks exactly the
// one thing it means to break.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "layout.h"
#include "manifest/records.h"
#include "test_directory.h"

namespace lumenstack::testing {

// Host-path helpers for tests: create parents as needed.
void writeFile(const std::string& path, std::string_view bytes);
void makeDirectory(const std::string& path);
[[nodiscard]] std::string readFile(const std::string& path);

inline constexpr std::string_view fixtureSourceSHA = "0123456789abcdef0123456789abcdef01234567";
inline constexpr std::string_view fixtureTreeSHA = "89abcdef0123456789abcdef0123456789abcdef";

struct PackageFixture {
  PackageFixture();

  TestDirectory directory;
  std::string root;  // the install root inside the directory
  installLayout layout;
  lumenstack::packageManifest package;
  lumenstack::sourceManifest source;
  lumenstack::nativeManifest native;
  bool reseal = true;             // recompute payload_sha256 on write()
  bool redigestReferences = true; // recompute the icon, source and compiled-host digests on write()
  // When set, written instead of the rendering of `source` / `native`.
  std::optional<std::string> rawSourceManifest;
  std::optional<std::string> rawNativeManifest;
  std::string packageManifestDigest;  // of the file last written

  // The manifests rendered from the records; executables, icon and patch as they are on disk.
  void write();
  // A file of the package by manifest-relative path ("bin/kicad-cli.exe").
  [[nodiscard]] std::string at(std::string_view relativePath) const;
  void replaceFile(std::string_view relativePath, std::string_view bytes) const;
  // Writes raw package manifest text and remembers its digest.
  void writePackageManifestText(std::string_view text);
};

// JSON texts of the records as a package builder would write them.
[[nodiscard]] std::string packageManifestJSON(const lumenstack::packageManifest& m);
[[nodiscard]] std::string sourceManifestJSON(const lumenstack::sourceManifest& m);
[[nodiscard]] std::string nativeManifestJSON(const lumenstack::nativeManifest& m);
// The same JSON value laid out differently: a line break and two blanks after every "{" and ",".
[[nodiscard]] std::string reindented(std::string_view json);

}  // namespace lumenstack::testing
