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

// From the package manifest outward: its exact digest, its seal, its identity, then the icon, the source
// manifest and the compiled-host manifest it names, each inside the install root with its declared
// digest, and last the installed executables (verifyNativeManifest). The first failure is the result.
[[nodiscard]] Result<verifiedInstall> verifyInstallation(const std::string& expectedPackageManifestSHA256,
                                                         const std::string& expectedSourceSHA,
                                                         const installLayout& layout);

// "source manifest is not bound to this exact release" unless it names the same schema as the package
// manifest's reference, passed, and binds the package manifest's exact source revision and tree.
[[nodiscard]] Status verifySourceManifest(const sourceManifest& source, const packageManifest& package);

}  // namespace lumenstack
