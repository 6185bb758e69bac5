// Proof that the installed package is exactly the release the launcher was built for.
#pragma once

#include <string>

#include "layout.h"
#include "lumenstack/error.h"
#include "manifest/records.h"

namespace lumenstack {

// The result of verification; never changed after it is made.
struct verifiedInstall {
  lumenstack::packageManifest packageManifest;
  lumenstack::nativeManifest nativeManifest;
  std::string packageManifestSHA256;
};

[[nodiscard]] Result<verifiedInstall> verifyInstallation(const std::string& expectedPackageManifestSHA256,
                                                         const std::string& expectedSourceSHA,
                                                         const installLayout& layout);

}  // namespace lumenstack
