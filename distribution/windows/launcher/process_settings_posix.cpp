// POSIX has neither an application identity nor a DLL search order: both settings succeed at once.
#include "process_settings.h"

namespace lumenstack {

Status applyProcessIdentity() { return {}; }
Status configurePackageDLLSearch(const installLayout&) { return {}; }

}  // namespace lumenstack
