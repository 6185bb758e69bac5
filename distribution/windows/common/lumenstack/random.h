// The system's cryptographically secure random source (BCryptGenRandom; getrandom).
#pragma once

#include <cstddef>
#include <span>

#include "lumenstack/error.h"

namespace lumenstack {

[[nodiscard]] Status fillSecureRandom(std::span<std::byte> buffer);

}  // namespace lumenstack
