// POSIX: write(2) until every byte is out; EINTR is retried.
#include <cerrno>
#include <unistd.h>

#include "lumenstack/console.h"

namespace lumenstack {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool writeStandardOutput(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes); }
bool writeStandardError(std::string_view bytes) { return writeAll(STDERR_FILENO, bytes); }

}  // namespace lumenstack
