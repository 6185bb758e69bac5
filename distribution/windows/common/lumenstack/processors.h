// How many processors this process may run on.
#pragma once

#include <cstddef>

namespace lumenstack {

// The processors in the process's affinity (sched_getaffinity; GetProcessAffinityMask), so a launcher
// confined to fewer cores than the machine has does not start workers that would only take turns.
// At least 1.
[[nodiscard]] std::size_t availableProcessors();

}  // namespace lumenstack
