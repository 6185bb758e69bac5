// SHA-256 through CNG (bcrypt.dll), on the process-wide SHA-256 algorithm pseudo-handle: no provider is
// opened or closed per digest, and CNG keeps the hash object's memory itself.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

#include "lumenstack/sha256.h"

// Windows 10 and later; older mingw-w64 headers lack the name.
#ifndef BCRYPT_SHA256_ALG_HANDLE
#define BCRYPT_SHA256_ALG_HANDLE (reinterpret_cast<BCRYPT_ALG_HANDLE>(0x00000041))
#endif

namespace lumenstack {
namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash != nullptr) BCryptDestroyHash(hash);
  }
};

// CNG fails here only when the system lacks SHA-256 or memory is exhausted; there is no useful way to
// go on then.
Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!succeeded(BCryptCreateHash(BCRYPT_SHA256_ALG_HANDLE, &state_->hash, nullptr, 0, nullptr, 0, 0))) std::abort();
}

Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::byte> bytes) {
  // BCryptHashData takes a 32-bit length.
  while (!bytes.empty()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size(), 0x40000000u);
    auto* data = reinterpret_cast<PUCHAR>(const_cast<std::byte*>(bytes.data()));
    if (!succeeded(BCryptHashData(state_->hash, data, static_cast<ULONG>(chunk), 0))) std::abort();
    bytes = bytes.subspan(chunk);
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  if (!succeeded(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) std::abort();
  return digest;
}

}  // namespace lumenstack
