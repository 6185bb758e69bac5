// SHA-256 through CNG (bcrypt.dll).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "lumenstack/sha256.h"

namespace lumenstack {
namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::vector<UCHAR> hashObject;
  ~State() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

// CNG fails here only when the system lacks SHA-256 or memory is exhausted; there is no useful way to
// go on then.
Sha256::Sha256() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!succeeded(BCryptOpenAlgorithmProvider(&s.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) std::abort();
  DWORD objectLength = 0;
  ULONG written = 0;
  if (!succeeded(BCryptGetProperty(s.algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                                   sizeof objectLength, &written, 0))) {
    std::abort();
  }
  s.hashObject.resize(objectLength);
  if (!succeeded(BCryptCreateHash(s.algorithm, &s.hash, s.hashObject.data(), objectLength, nullptr, 0, 0))) {
    std::abort();
  }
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
