// The package manifest's seal: a digest over its decoded members, so that formatting does not matter
// but every value does.
#pragma once

#include <string>

#include "lumenstack/error.h"
#include "manifest/records.h"

namespace lumenstack {

// The compact JSON text that the seal digests: the eight sealed members in ascending key order, nested
// members in their fixed order, every leaf a string (empty when the field is), payload_sha256 left out.
[[nodiscard]] std::string sealText(const packageManifest& manifest);

// "Windows package manifest integrity check failed" unless payload_sha256 is exactly the digest text
// of sealText.
[[nodiscard]] Status verifyPackageSeal(const packageManifest& manifest);

}  // namespace lumenstack
