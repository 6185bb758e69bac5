// The secure random source on Windows: the system-preferred CNG generator (no algorithm handle to open).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "lumenstack/random.h"

namespace lumenstack {

// BCryptGenRandom takes a 32-bit length, so a buffer longer than the ULONG maximum is filled in
// several calls, each chunk at most that size, until the span is empty.
Status fillSecureRandom(std::span<std::byte> buffer) {
  while (!buffer.empty()) {
    const std::size_t chunk = std::min<std::size_t>(buffer.size(), std::numeric_limits<ULONG>::max());
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(buffer.data()),
                                            static_cast<ULONG>(chunk), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
      char code[16];
      // The NTSTATUS is shown as eight hex digits after 0x, which with the terminator fits the
      // 16-byte buffer.
      std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
      return fail(std::string("read secure random bytes: BCryptGenRandom failed with status ") + code);
    }
    buffer = buffer.subspan(chunk);
  }
  return {};
}

}  // namespace lumenstack
