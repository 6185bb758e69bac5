/*
 * Reads files that a manifest names, or the package manifest itself, through a handle opened as a
 * regular file, and returns the exact bytes with their SHA-256 digest text. readBoundFile first
 * runs checkManifestRelativePath, which touches no file, then resolves the real root and the real
 * parent directory, and only then opens the file. openRegular and readWithDigest are shared by the
 * readers, so the not-regular message and the digest are formed the same way. JSON decoding works
 * on the bytes that were digested, so the digest the caller compares describes exactly what was
 * decoded.
 */
#include "manifest/bound_file.h"

#include <memory>

#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

// An empty segment also catches a leading, trailing or doubled "/": for example, "a//b" gives an
// empty middle segment and is refused.
bool isUnsafeSegment(std::string_view segment) {
  return segment.empty() || segment == "." || segment == ".." || segment.find(':') != std::string_view::npos;
}

// Opens a file that must be a plain regular file, naming it as the caller's message wants when it is
// not; any other failure is the OS error, unchanged.
Result<RegularFile> openRegular(const std::string& path, std::string_view notRegularMessage) {
  auto file = RegularFile::open(path);
  if (file) return std::move(*file);
  // Only the not-regular case gets the caller's message; an open that fails for any other reason
  // keeps the OS error as it is.
  if (file.error().notRegular) return fail(std::string(notRegularMessage));
  return std::unexpected(std::move(file.error().error));
}

Result<FileContent> readWithDigest(RegularFile& file) {
  Result<std::string> bytes = file.readAll();
  if (!bytes) return std::unexpected(bytes.error());
  std::string digest = sha256Text(*bytes);
  return FileContent{std::move(*bytes), std::move(digest)};
}

}  // namespace

Status checkManifestRelativePath(std::string_view relativePath) {
  const auto unsafe = [&] { return fail("manifest path is unsafe: " + quoted(relativePath)); };
  if (relativePath.empty() || relativePath.find('\\') != std::string_view::npos) return unsafe();
  // When no slash remains, find returns npos and substr takes the rest, so the last segment is
  // checked before the loop breaks: "bin/x.dll" checks "bin", then "x.dll".
  for (std::size_t start = 0;;) {
    const std::size_t slash = relativePath.find('/', start);
    if (isUnsafeSegment(relativePath.substr(start, slash - start))) return unsafe();
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // A second check in host form, after the segment rules: the native path must not be absolute,
  // carry a volume name, begin with two separators, or change under clean.
  const std::string native = hostpath::fromSlash(relativePath);
  const bool doubleSeparator = native.size() >= 2 && hostpath::isSeparator(native[0]) && hostpath::isSeparator(native[1]);
  if (hostpath::isAbs(native) || !hostpath::volumeName(native).empty() || doubleSeparator ||
      hostpath::clean(native) != native) {
    return unsafe();
  }
  return {};
}

Result<FileContent> readBoundFile(const std::string& root, std::string_view relativePath) {
  if (Status form = checkManifestRelativePath(relativePath); !form) return std::unexpected(form.error());
  // Only the parent directory is resolved with links followed; the file itself is opened
  // afterwards through openRegular, which refuses anything that is not a regular file.
  const std::string candidate = hostpath::join({root, hostpath::fromSlash(relativePath)});
  const Result<std::string> realRoot = resolveRealPath(root);
  if (!realRoot) return wrap("resolve install root", realRoot.error());
  const Result<std::string> realDir = resolveRealPath(hostpath::dir(candidate));
  if (!realDir) return wrap("resolve manifest parent", realDir.error());
  // Both sides are real paths, so a link in the directory chain that points outside the root is
  // caught here even though the lexical check passed.
  if (!hostpath::isWithin(*realRoot, *realDir)) return fail("manifest path leaves the install root");
  Result<RegularFile> file =
      openRegular(candidate, "required package file is missing or not regular: " + std::string(relativePath));
  if (!file) return std::unexpected(file.error());
  return readWithDigest(*file);
}

Result<FileContent> readJSONFileInto(const std::string& path, const json::RecordTable& table, void* target) {
  Result<RegularFile> file = openRegular(path, "required manifest is missing or not regular: " + path);
  if (!file) return std::unexpected(file.error());
  Result<FileContent> content = readWithDigest(*file);
  if (!content) return content;
  // Decoding reads the same bytes that were digested, so the returned digest matches what the
  // record was filled from.
  const std::string_view bytes = content->bytes;
  const Result<std::size_t> end = json::decodeRecord(bytes, table, target, json::UndeclaredKeys::reject);
  if (!end) return wrap("decode " + hostpath::base(path), end.error());
  // decodeRecord reports where the value ended; anything but whitespace after that point fails the
  // read.
  if (!json::isWhitespaceOnly(bytes.substr(*end))) return fail("manifest contains trailing data: " + path);
  return content;
}

Status decodeExactJSONInto(std::string_view content, const json::RecordTable& table, void* target) {
  const Result<std::size_t> end = json::decodeRecord(content, table, target, json::UndeclaredKeys::skip);
  if (!end) return std::unexpected(end.error());
  if (!json::isWhitespaceOnly(content.substr(*end))) return fail("trailing JSON data");
  return {};
}

Result<std::string> hashRegularFileWith(const std::string& path, std::span<std::byte> block, std::stop_token stop,
                                        const std::function<void()>& longFile) {
  Result<RegularFile> file = openRegular(path, "required package file is missing or not regular: " + path);
  if (!file) return std::unexpected(file.error());
  Sha256 hash;
  // With no longFile there is nothing to announce. Otherwise the first full block makes the one
  // call: a file of exactly one block reads one full block, calls longFile, then reads 0 and ends.
  bool announced = !longFile;
  for (;;) {
    // The stop request is checked before every read, so a stopped digest does no further reads
    // after the current one.
    if (stop.stop_requested()) return fail("digest of " + path + " abandoned");
    const Result<std::size_t> n = file->read(block);
    if (!n) return std::unexpected(n.error());
    // A read of zero bytes marks the end of the file.
    if (*n == 0) break;
    if (*n == block.size() && !announced) {
      announced = true;
      longFile();
    }
    hash.update(block.first(*n));
  }
  return digestText(hash.finish());
}

Result<std::string> hashRegularFile(const std::string& path) {
  // Not zero-filled: clearing a whole block costs more than hashing a small file.
  const auto block = std::make_unique_for_overwrite<std::byte[]>(hashBlockSize);
  // A default stop token never reports a stop request and an empty longFile is never called, so
  // this always reads the whole file.
  return hashRegularFileWith(path, std::span<std::byte>(block.get(), hashBlockSize), {}, {});
}

}  // namespace lumenstack
