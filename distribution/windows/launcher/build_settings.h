// Settings fixed into the launcher when it is built for one release (see cmake/BuildSettings.cmake).
#pragma once

#include <string_view>

#include "launcher_version.h"  // launcherVersion

namespace lumenstack::build {

// 64 lowercase hex, or empty: such a launcher refuses every installation.
std::string_view expectedPackageManifestSHA256();
// 40 lowercase hex, or empty: the source revision comparison is skipped.
std::string_view expectedSourceSHA();
// The managed native service's base URL, given to the sidecar outside the test mode.
std::string_view managedServiceURL();

}  // namespace lumenstack::build
