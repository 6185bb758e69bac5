// Windows: the processors of the process's affinity mask (its processor group).
#include <windows.h>

#include <bit>

#include "lumenstack/processors.h"

namespace lumenstack {

std::size_t availableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<std::size_t>(std::popcount(process));
  }
  return 1;
}

}  // namespace lumenstack
