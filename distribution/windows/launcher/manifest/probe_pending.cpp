// Placeholder until the compiled-host probes land.
#include "manifest/probe.h"

namespace lumenstack {
Status probeCompiledHost(const verifiedInstall&, CancelContext&, const installLayout&) { return {}; }
}  // namespace lumenstack
