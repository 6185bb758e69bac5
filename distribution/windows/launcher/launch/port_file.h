// The port file: the sidecar publishes its TCP endpoint there, the launcher polls for it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "launch/runtime_environment.h"

namespace lumenstack {

inline constexpr std::string_view publishedEndpointPrefix = "tcp://127.0.0.1:";

// "service-<nonce>.port" in the state root.
[[nodiscard]] std::string servicePortFilePath(const std::string& stateRoot, std::string_view nonce);

// The content without leading and trailing white space (ASCII and Unicode spaces), when that begins with
// exactly publishedEndpointPrefix (letter case matters; the port after it is not examined).
[[nodiscard]] std::optional<std::string> publishedEndpoint(std::string_view content);

// Reads the file every `step` until it holds a published endpoint or `limit` has passed. A failed read
// counts as "not yet". Does not watch any cancellation: the sidecar's end does not shorten the wait.
[[nodiscard]] std::optional<std::string> waitForPublishedEndpoint(const std::string& portFile,
                                                                  std::chrono::milliseconds limit,
                                                                  std::chrono::milliseconds step);

inline constexpr std::string_view publicationTimedOutText = "Windows native service TCP endpoint publication timed out";

// The editor environment after the port wait, decided by the wait's own result alone: with an endpoint,
// LUMENSTACK_NATIVE_HOST_SERVICE_TCP set to it; without one, the timeout error, whatever the inherited
// entries hold.
[[nodiscard]] Result<EnvironmentList> withPublishedEndpoint(EnvironmentList editorEnvironment,
                                                            const std::optional<std::string>& endpoint);

}  // namespace lumenstack
