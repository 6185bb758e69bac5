/*
 * Builds the package tree the fixture describes, and the JSON it writes. The constructor lays out
 * an install root with placeholder programs, an icon and the host patch. It fills the three
 * manifest records so their digests match those bytes, then calls write(). write() renders the
 * source and compiled-host manifests, or writes raw override text instead. It can copy their
 * digests and the icon's into the package record and reseal it with sealText, then writes the
 * package manifest last. The JSON builders emit compact text with keys in the order given, and
 * strings are quoted through json::quote.
 */
#include "package_fixture.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "lumenstack/filesystem.h"
#include "lumenstack/json_writer.h"
#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "manifest/seal.h"
#include "process_settings.h"

namespace lumenstack::testing {
namespace {

namespace fs = std::filesystem;

// str quotes and escapes through json::quote; object() takes values that are JSON already, so
// strings pass through str and booleans through flag.
std::string str(std::string_view text) { return json::quote(text); }
std::string flag(bool value) { return value ? "true" : "false"; }

// Members whose values are JSON texts already.
std::string object(std::initializer_list<std::pair<std::string_view, std::string>> members) {
  // The separator test relies on "{" being one character: before the first member out.size() is 1
  // and no comma is added, and after that every member gets one, so two members render as
  // {"a":..,"b":..}.
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ",";
    out += str(key) + ":" + value;
  }
  return out + "}";
}

// Same comma rule for arrays; an empty list renders as "[]", and every element is quoted as a
// string.
std::string list(const json::TextList& elements) {
  std::string out = "[";
  for (const std::string& element : elements) {
    if (out.size() > 1) out += ",";
    out += str(element);
  }
  return out + "]";
}

// Members come out in the map's own iteration order, each value quoted as a string.
std::string map(const json::TextMap& members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ",";
    out += str(key) + ":" + str(value);
  }
  return out + "}";
}

// A manifest reference rendered as its three fields, path first.
std::string reference(const manifestReference& r) {
  return object({{"path", str(r.Path)}, {"sha256", str(r.SHA256)}, {"schema_version", str(r.SchemaVersion)}});
}

}  // namespace

// Creates every missing parent as well; the UTF-8 path is turned into a host path first.
void makeDirectory(const std::string& path) { fs::create_directories(fromUtf8(path)); }

void writeFile(const std::string& path, std::string_view bytes) {
  const fs::path target = fromUtf8(path);
  // Parents first, so a file deep under share can be written into a fresh tree.
  fs::create_directories(target.parent_path());
  // Binary mode keeps the bytes exact with no newline translation, and trunc lets a replacement be
  // shorter than the old file.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An absent result becomes an empty string, which is then digested like any other text.
std::string readFile(const std::string& path) { return readWholeFile(path).value_or(std::string()); }

// Keys in this order with payload_sha256 last, plus a trailing newline; that newline is part of
// the text write() digests.
std::string packageManifestJSON(const packageManifest& m) {
  const windowsIdentity& w = m.WindowsIdentity;
  return object({{"schema_version", str(m.SchemaVersion)},
                 {"source_sha", str(m.SourceSHA)},
                 {"source_tree_sha", str(m.SourceTreeSHA)},
                 {"platform", str(m.Platform)},
                 {"architecture", str(m.Architecture)},
                 {"source_manifest", reference(m.SourceManifest)},
                 {"compiled_host_manifest", reference(m.CompiledHostManifest)},
                 {"windows_identity", object({{"app_user_model_id", str(w.AppUserModelID)},
                                              {"icon_path", str(w.IconPath)},
                                              {"icon_sha256", str(w.IconSHA256)}})},
                 {"payload_sha256", str(m.PayloadSHA256)}}) +
         "\n";
}

std::string sourceManifestJSON(const sourceManifest& m) {
  const sourceIdentity& i = m.Identity;
  return object({{"schema_version", str(m.SchemaVersion)},
                 {"status", str(m.Status)},
                 {"identity", object({{"binding", str(i.Binding)},
                                      {"head_sha", str(i.HeadSHA)},
                                      {"tree_sha", str(i.TreeSHA)},
                                      {"match", flag(i.Match)}})}}) +
         "\n";
}

// Mirrors the native record field by field: editor targets and panes as arrays, the per-target
// digests as an object.
std::string nativeManifestJSON(const nativeManifest& m) {
  const upstreamSource& u = m.Upstream;
  const hostBridgeContract& b = m.HostBridge;
  const runtimeIdentity& r = m.RuntimeIdentity;
  return object({{"schema_version", str(m.SchemaVersion)},
                 {"product", str(m.Product)},
                 {"platform", str(m.Platform)},
                 {"architecture", str(m.Architecture)},
                 {"source_sha", str(m.SourceSHA)},
                 {"source_tree_sha", str(m.SourceTreeSHA)},
                 {"upstream", object({{"project", str(u.Project)},
                                      {"ref", str(u.Ref)},
                                      {"commit", str(u.Commit)},
                                      {"native_host_patch_sha256", str(u.NativeHostPatchSHA256)}})},
                 {"host_bridge", object({{"protocol", str(b.Protocol)},
                                         {"kicad_version", str(b.KiCadVersion)},
                                         {"mode", str(b.Mode)},
                                         {"editor_targets", list(b.EditorTargets)},
                                         {"panes", list(b.Panes)},
                                         {"canvas", str(b.Canvas)},
                                         {"candidate_mutation_authority", flag(b.CandidateMutationAuthority)},
                                         {"trusted_project_write_authority", flag(b.TrustedProjectWriteAuthority)},
                                         {"payload_sha256", str(b.PayloadSHA256)}})},
                 {"runtime_identity", object({{"bridge_sha256", str(r.BridgeSHA256)},
                                              {"editor_sha256", str(r.EditorSHA256)},
                                              {"pcb_sha256", str(r.PCBSHA256)},
                                              {"cli_sha256", str(r.CLISHA256)},
                                              {"editor_sha256_by_target", map(r.EditorSHA256ByTarget)}})}}) +
         "\n";
}

// Copies the JSON while tracking whether it is inside a string, so a "{" or "," within a string
// value never gets a break; the indent is always two blanks, however deep the nesting.
std::string reindented(std::string_view json) {
  std::string out;
  bool inString = false;
  bool escaped = false;
  for (const char c : json) {
    out.push_back(c);
    if (inString) {
      // A quote ends the string only when not escaped; escaped is set by a backslash that was not
      // itself escaped, so in \\\" the first backslash escapes the second, the third escapes the
      // quote, and the string goes on.
      inString = escaped || c != '"';
      escaped = !escaped && c == '\\';
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == ',') {
      // The break follows the "{" or "," already copied, so {"a":1,"b":2} becomes "{", a newline,
      // two blanks, "a":1, ",", a newline, two blanks, "b":2}.
      out.append("\n  ");
    }
  }
  return out;
}

// root can be built from directory in the initializer list because the header declares directory
// before root, so the temporary directory exists first.
PackageFixture::PackageFixture() : root(hostpath::join({directory.path(), "Lumenstack"})) {
  const std::string bin = hostpath::join({root, "bin"});
  const std::string share = hostpath::join({root, "share", "lumenstack-kicad"});
  // Every program and script sits in bin, lib beside it, and the package manifest under share; the
  // editor path matches the pcbnew target.
  layout = installLayout{
      .prefix = root,
      .bin = bin,
      .lib = hostpath::join({root, "lib"}),
      .editorTarget = "pcbnew",
      .launcher = hostpath::join({bin, "lumenstack-kicad.exe"}),
      .bridge = hostpath::join({bin, "lumenstack-kicad-native-bridge.exe"}),
      .editor = hostpath::join({bin, "pcbnew.exe"}),
      .cli = hostpath::join({bin, "kicad-cli.exe"}),
      .python = hostpath::join({bin, "python.exe"}),
      .sidecar = hostpath::join({bin, "lumenstack-kicad-native-service.py"}),
      .diagnostic = hostpath::join({bin, "lumenstack-native-runtime-diagnostics.py"}),
      .packageManifest = hostpath::join({share, "LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json"}),
  };
  // Distinct contents give each program its own digest, so a replaced or swapped file shows up as
  // a mismatch.
  const std::string bridgeBytes = "bridge program";
  const std::string eeschemaBytes = "eeschema program";
  const std::string pcbnewBytes = "pcbnew program";
  const std::string cliBytes = "kicad-cli program";
  const std::string patchBytes = "the host patch\n";
  replaceFile("bin/lumenstack-kicad-native-bridge.exe", bridgeBytes);
  replaceFile("bin/eeschema.exe", eeschemaBytes);
  replaceFile("bin/pcbnew.exe", pcbnewBytes);
  replaceFile("bin/kicad-cli.exe", cliBytes);
  // The length 8 is given explicitly because the bytes include NULs, at which construction from a
  // plain char pointer would stop.
  replaceFile("share/lumenstack-kicad/lumenstack-kicad.ico", std::string("\0\0\1\0icon", 8));
  replaceFile("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch", patchBytes);
  // lib exists only as an empty directory.
  makeDirectory(layout.lib);

  package.SchemaVersion = "lumenstack.windows_package_manifest.v1";
  package.SourceSHA = fixtureSourceSHA;
  package.SourceTreeSHA = fixtureTreeSHA;
  package.Platform = "windows";
  package.Architecture = "x64";
  package.SourceManifest = {"share/lumenstack-kicad/LUMENSTACK-SOURCE-MANIFEST.json", "", "lumenstack.source_manifest.v1"};
  package.CompiledHostManifest = {"share/lumenstack-kicad/LUMENSTACK-NATIVE-PACKAGE-MANIFEST.json", "",
                                  "lumenstack.native_package_manifest.v1"};
  package.WindowsIdentity = {std::string(packageAppUserModelID), "share/lumenstack-kicad/lumenstack-kicad.ico", ""};

  // The source manifest repeats the package's schema and revisions, and its identity claims a
  // match.
  source.SchemaVersion = package.SourceManifest.SchemaVersion;
  source.Status = "passed";
  source.Identity = {"expected_repository_head_tree", package.SourceSHA, package.SourceTreeSHA, true};

  native.SchemaVersion = "lumenstack.native_package_manifest.v1";
  native.Product = "lumenstack-kicad-native";
  native.Platform = "windows";
  native.Architecture = "x64";
  native.SourceSHA = package.SourceSHA;
  native.SourceTreeSHA = package.SourceTreeSHA;
  // The patch digest is taken from the same bytes written to disk, so the untouched tree verifies.
  native.Upstream = {"kicad", "10.0.5", "18fb9289ff0efdca53c0352ed81a0973f0a6b58c", sha256Text(patchBytes)};
  // The payload digest is 64 lower-case characters, the form the ExactHost rows require.
  native.HostBridge = {"lumenstack.native_host.v1",
                       "10.0.5",
                       "compiled_kicad_aui",
                       {"eeschema", "pcbnew"},
                       {"LumenstackEeschema", "LumenstackPCB"},
                       "kicad_gal_view_item",
                       false,
                       false,
                       std::string(64, 'c')};
  // EditorSHA256 holds eeschema's digest even though the default target is pcbnew; the by-target
  // map covers both editors.
  native.RuntimeIdentity = {sha256Text(bridgeBytes),
                            sha256Text(eeschemaBytes),
                            sha256Text(pcbnewBytes),
                            sha256Text(cliBytes),
                            {{"eeschema", sha256Text(eeschemaBytes)}, {"pcbnew", sha256Text(pcbnewBytes)}}};
  // write() fills the reference digests, still empty here, and the seal.
  write();
}

// fromSlash converts the forward-slash path to host form before it is joined under root.
std::string PackageFixture::at(std::string_view relativePath) const {
  return hostpath::join({root, hostpath::fromSlash(relativePath)});
}

// Const because only the disk changes: the records keep their old digests, which is how a replaced
// file becomes a mismatch. Changing a manifest instead needs write().
void PackageFixture::replaceFile(std::string_view relativePath, std::string_view bytes) const {
  writeFile(at(relativePath), bytes);
}

void PackageFixture::write() {
  // A raw override is written as given, and any digest below is taken from that same text.
  const std::string sourceText = rawSourceManifest.value_or(sourceManifestJSON(source));
  const std::string nativeText = rawNativeManifest.value_or(nativeManifestJSON(native));
  writeFile(at("share/lumenstack-kicad/LUMENSTACK-SOURCE-MANIFEST.json"), sourceText);
  writeFile(at("share/lumenstack-kicad/LUMENSTACK-NATIVE-PACKAGE-MANIFEST.json"), nativeText);
  // With this off, the reference and icon digests keep whatever a test put in the record.
  if (redigestReferences) {
    package.SourceManifest.SHA256 = sha256Text(sourceText);
    package.CompiledHostManifest.SHA256 = sha256Text(nativeText);
    package.WindowsIdentity.IconSHA256 = sha256Text(readFile(at("share/lumenstack-kicad/lumenstack-kicad.ico")));
  }
  // Resealed after the references are redigested, because the seal text includes their digests;
  // with reseal off the old seal stays.
  if (reseal) package.PayloadSHA256 = sha256Text(sealText(package));
  // The package manifest goes last because its references and seal depend on the two files written
  // above.
  writePackageManifestText(packageManifestJSON(package));
}

void PackageFixture::writePackageManifestText(std::string_view text) {
  writeFile(layout.packageManifest, text);
  // The digest is of exactly the bytes written, raw or rendered.
  packageManifestDigest = sha256Text(text);
}

}  // namespace lumenstack::testing
