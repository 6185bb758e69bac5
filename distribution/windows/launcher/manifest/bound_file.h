// Reading the manifest chain: the package manifest at its known path, and files that a manifest names
// by a path relative to the install root. Each read returns the exact bytes and their digest text.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "lumenstack/error.h"
#include "lumenstack/json_reader.h"

namespace lumenstack {

struct FileContent {
  std::string bytes;
  std::string digest;  // 64 lowercase hexadecimal characters
};

// A file named by a manifest, read only when it provably lies inside the install root:
//  - the relative path is refused unless it is a plain "/"-separated path of non-empty segments without
//    ".", "..", ":" or a backslash: "manifest path is unsafe: %q";
//  - the real location of its directory (every link followed) must be the real root or beneath it,
//    compared element by element without regard to letter case: "manifest path leaves the install root";
//  - the named file itself must be a regular file, not a link: "required package file is missing or
//    not regular: %s" (the relative path as written).
// Links inside the directory chain are fine while they stay inside the root. What it does not cover:
// a file whose content changes after it was read; the caller compares the digest it returns.
[[nodiscard]] Result<FileContent> readBoundFile(const std::string& root, std::string_view relativePath);

// The lexical part of readBoundFile: Status of the relative path's form alone, touching no file.
[[nodiscard]] Status checkManifestRelativePath(std::string_view relativePath);

// The package manifest at an absolute path, decoded with undeclared keys refused:
// "required manifest is missing or not regular: %s" (full path), "decode %s: %w" (file name),
// "manifest contains trailing data: %s" (full path). The record must not be used after a failure.
[[nodiscard]] Result<FileContent> readJSONFileInto(const std::string& path, const json::RecordTable& table, void* target);
template <class Record>
[[nodiscard]] Result<FileContent> readJSONFile(const std::string& path, Record& target) {
  return readJSONFileInto(path, Record::jsonTable(), &target);
}

// Bytes read before, decoded with undeclared keys skipped; the decoder's fault unchanged, or
// "trailing JSON data" when anything but whitespace follows the value.
[[nodiscard]] Status decodeExactJSONInto(std::string_view content, const json::RecordTable& table, void* target);
template <class Record>
[[nodiscard]] Status decodeExactJSON(std::string_view content, Record& target) {
  return decodeExactJSONInto(content, Record::jsonTable(), &target);
}

// The streaming digest of an installed file, read in fixed-size blocks through the one handle that was
// checked to be a regular file: "required package file is missing or not regular: %s" (full path), or
// the OS error of the open or a read, unchanged.
[[nodiscard]] Result<std::string> hashRegularFile(const std::string& path);

// hashRegularFile through the caller's block, so a worker that digests several files reuses one. A
// stop request ends it between two reads with "digest of %s abandoned" (full path). longFile, when
// given, is called once, when a read fills the whole block: the file is worth sharing the work.
[[nodiscard]] Result<std::string> hashRegularFileWith(const std::string& path, std::span<std::byte> block,
                                                      std::stop_token stop, const std::function<void()>& longFile);

// The block size of hashRegularFile.
inline constexpr std::size_t hashBlockSize = std::size_t{1} << 20;

}  // namespace lumenstack
