// POSIX: the CPU set of the process's affinity mask.
#include <sched.h>

#include <thread>

#include "lumenstack/processors.h"

namespace lumenstack {

std::size_t availableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const unsigned reported = std::thread::hardware_concurrency();
  return reported > 0 ? reported : 1;
}

}  // namespace lumenstack
