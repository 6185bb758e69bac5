// Live identity probes of the package's bridge and kicad-cli.
#pragma once

#include "layout.h"
#include "lumenstack/cancellation.h"
#include "lumenstack/error.h"
#include "manifest/verification.h"

namespace lumenstack {

[[nodiscard]] Status probeCompiledHost(const verifiedInstall& install, CancelContext& context, const installLayout& layout);

}  // namespace lumenstack
