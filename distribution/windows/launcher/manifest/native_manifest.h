// The compiled-host manifest: the exact KiCad 10.0.5 host of this release, and the digests of the
// installed executables and the host patch.
#pragma once

#include "layout.h"
#include "lumenstack/error.h"
#include "manifest/records.h"

namespace lumenstack {

inline constexpr std::string_view hostPatchDirectory = "kicad-host-source";
inline constexpr std::string_view hostPatchFileName = "0001-lumenstack-native-aui-host.patch";

// Identity against the package manifest, the exact host contract, then the bridge, editor and kicad-cli
// found through the layout (not through manifest paths) and the host patch beside the package
// manifest, digested concurrently with hashRegularFile; the error is the first that taking them one
// after another in that order would meet, and every digest has ended when it returns.
[[nodiscard]] Status verifyNativeManifest(const nativeManifest& manifest, const packageManifest& package,
                                          const installLayout& layout);

}  // namespace lumenstack
