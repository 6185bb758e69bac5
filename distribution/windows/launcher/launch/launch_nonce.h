// The launch nonce: 16 bytes from the secure random source as 32 lowercase hexadecimal digits. It names
// the launch's receipt and port file, so two launches of one user never share them.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "lumenstack/error.h"

namespace lumenstack {

using LaunchNonceBytes = std::array<std::byte, 16>;

// Two digits per byte, high nibble first, from "0123456789abcdef".
[[nodiscard]] std::string launchNonceText(const LaunchNonceBytes& bytes);
// A fresh nonce; the random source's error unchanged.
[[nodiscard]] Result<std::string> drawLaunchNonce();

}  // namespace lumenstack
