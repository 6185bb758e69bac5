// Placeholder until installation verification lands: every installation passes with empty records.
#include "manifest/verification.h"

namespace lumenstack {
Result<verifiedInstall> verifyInstallation(const std::string&, const std::string&, const installLayout&) {
  return verifiedInstall{};
}
}  // namespace lumenstack
