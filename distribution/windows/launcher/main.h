// The launcher's entry: arguments in, run(), exit status out.
#pragma once

#include <string>
#include <vector>

#include "lumenstack/error.h"

namespace lumenstack {

inline constexpr int launcherFailureStatus = 78;

// One start-up pass (options, process identity, own location, layout, DLL search, verification,
// probes), then one run mode: the diagnostics document or the editor launch. The first error ends it.
[[nodiscard]] Status run(const std::vector<std::string>& arguments);
// Runs and reports: on failure the startup error and the recovery line on standard error. Returns the
// process exit status (0 or 78).
[[nodiscard]] int launcherMain(const std::vector<std::string>& arguments);

}  // namespace lumenstack
