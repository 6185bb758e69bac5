// POSIX: write(2) until every byte is out; EINTR is retried.
#include <cerrno>
#include <unistd.h>

#include "lumenstack/console.h"
#include "lumenstack/system_error.h"

namespace lumenstack {
namespace {

Status writeAll(int fd, std::string_view bytes, std::string_view stream) {
  while (!bytes.empty()) {
    // A short write returns fewer bytes than asked, so the loop drops what was written and sends
    // the rest.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Any other errno becomes an Error that names the operation and the stream label.
      return std::unexpected(lastSystemError("write", stream));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

// Empty input writes nothing and succeeds.
Status writeStandardOutput(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes, "standard output"); }
Status writeStandardError(std::string_view bytes) { return writeAll(STDERR_FILENO, bytes, "standard error"); }

}  // namespace lumenstack
