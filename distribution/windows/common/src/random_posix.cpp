// The secure random source on POSIX: the kernel's getrandom, which blocks only until the pool has been
// seeded once after boot.
#include <sys/random.h>

#include <cerrno>

#include "lumenstack/random.h"
#include "lumenstack/system_error.h"

namespace lumenstack {

Status fillSecureRandom(std::span<std::byte> buffer) {
  while (!buffer.empty()) {
    const ssize_t got = getrandom(buffer.data(), buffer.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lastSystemError("getrandom"));
    }
    buffer = buffer.subspan(static_cast<std::size_t>(got));
  }
  return {};
}

}  // namespace lumenstack
