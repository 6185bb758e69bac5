// Build settings for the launch tests, which link the launcher's core without a launcher program.
#include "build_settings.h"

namespace lumenstack::build {

std::string_view expectedPackageManifestSHA256() { return {}; }
std::string_view expectedSourceSHA() { return {}; }
std::string_view managedServiceURL() { return "https://managed.test.invalid"; }

}  // namespace lumenstack::build
