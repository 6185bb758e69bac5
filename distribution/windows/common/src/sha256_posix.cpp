// SHA-256 through OpenSSL libcrypto's one-shot digest interface (SHA256_Init/Update/Final). It runs
// the same hardware-accelerated block function as EVP, without EVP's provider start-up, which costs
// about a millisecond on every launcher start.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include "lumenstack/sha256.h"

namespace lumenstack {

struct Sha256::State {
  SHA256_CTX context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { SHA256_Init(&state_->context); }

Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::byte> bytes) {
  if (!bytes.empty()) SHA256_Update(&state_->context, bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  SHA256_Final(digest.data(), &state_->context);
  return digest;
}

}  // namespace lumenstack
