// File-system operations the launcher needs, with OS errors turned into Error values once, here.
// Paths are UTF-8 text in the host's form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "lumenstack/error.h"

namespace lumenstack {

// A regular file opened for reading without following a link at its last element, so the checks made
// on it and the bytes read from it are about the same file: nothing can be swapped in between.
class RegularFile {
 public:
  // Fails with notRegular when the entry is missing, is a link, a directory or any other special entry;
  // with the OS error otherwise. On Windows the links are the reparse points classifyEntry names (name
  // surrogates and app execution aliases); a file whose data a filter stores elsewhere (cloud, WOF,
  // deduplication) is regular when opening it as a file gives the same file, and is read that way.
  struct OpenError {
    bool notRegular;
    Error error;
  };
  [[nodiscard]] static std::expected<RegularFile, OpenError> open(const std::string& path);

  RegularFile(RegularFile&&) noexcept;
  RegularFile& operator=(RegularFile&&) noexcept;
  ~RegularFile();

  // Up to buffer.size() bytes; 0 at the end of the file.
  [[nodiscard]] Result<std::size_t> read(std::span<std::byte> buffer);
  // The rest of the file.
  [[nodiscard]] Result<std::string> readAll();

 private:
  struct Handle;
  explicit RegularFile(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// The real location of an existing path, every link on the way followed (realpath;
// GetFinalPathNameByHandleW with "\\?\" and "\\?\UNC\" mapped back to the usual forms, or
// "\\?\Volume{…}\…" on a volume without a drive letter).
[[nodiscard]] Result<std::string> resolveRealPath(const std::string& path);

// The absolute, cleaned form of a path, resolved against the current directory (and drive).
[[nodiscard]] Result<std::string> absolutePath(const std::string& path);

enum class EntryKind { regular, directory, other };
// Status of a path, following links. Fails when the path does not exist or cannot be examined.
[[nodiscard]] Result<EntryKind> statusOf(const std::string& path);

// Creates the directory and every missing parent, new ones accessible to the owner only (octal 700).
[[nodiscard]] Status createDirectories(const std::string& path);

// Creates or truncates the file and writes the bytes, readable and writable by the owner only (600),
// flushed to storage before it returns, so a rename after it cannot publish an empty file after a crash.
[[nodiscard]] Status writeOwnerOnlyFile(const std::string& path, std::string_view bytes);

// Reads a whole file, following links.
[[nodiscard]] Result<std::string> readWholeFile(const std::string& path);

// Renames, replacing the target if it exists.
[[nodiscard]] Status renameReplacing(const std::string& from, const std::string& to);

[[nodiscard]] Status removeFile(const std::string& path);

// The full path of the running executable, as the system reports it (GetModuleFileNameW without a
// fixed length limit; /proc/self/exe).
[[nodiscard]] Result<std::string> currentExecutablePath();

}  // namespace lumenstack
