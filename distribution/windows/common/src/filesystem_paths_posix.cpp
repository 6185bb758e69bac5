// POSIX: the launcher's own path, absolute paths and entry status (the path parts of filesystem.h).
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "lumenstack/system_error.h"

namespace lumenstack {
namespace {

// getcwd with a buffer that grows until the directory fits.
Result<std::string> currentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return std::unexpected(lastSystemError("getwd"));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

Result<std::string> currentExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(lastSystemError("readlink", "/proc/self/exe"));
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);  // possibly truncated: try again with more room
  }
}

Result<std::string> absolutePath(const std::string& path) {
  if (posixpath::isAbs(path)) return posixpath::clean(path);
  Result<std::string> directory = currentDirectory();
  if (!directory) return std::unexpected(directory.error());
  return posixpath::join({*directory, path});
}

Result<EntryKind> statusOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(lastSystemError("stat", path));
  if (S_ISREG(info.st_mode)) return EntryKind::regular;
  if (S_ISDIR(info.st_mode)) return EntryKind::directory;
  return EntryKind::other;
}

}  // namespace lumenstack
