// Placeholder until the Windows process settings land.
#include "process_settings.h"

namespace lumenstack {
Status applyProcessIdentity() { return {}; }
Status configurePackageDLLSearch(const installLayout&) { return {}; }
}  // namespace lumenstack
