// Placeholder until the launch lands.
#include "launch/runtime_environment.h"
#include "launch/supervise.h"

namespace lumenstack {
// Both entry points always fail with the same text, so every caller gets an error and no editor is
// started.
Result<runtimeEnvironment> prepareRuntimeEnvironment(const std::string&, const installLayout&) {
  return fail("editor launch is not available in this build");
}
// The parameters are left unnamed because neither body reads them.
Status launchAndSupervise(CancelContext&, EnvironmentList, const std::string&, const installLayout&, const verifiedInstall&,
                          const std::vector<std::string>&) {
  return fail("editor launch is not available in this build");
}
}  // namespace lumenstack
