// verifyInstallation on a package with large executables, against OpenSSL's raw SHA-256 of the same
// bytes already in memory, measured in one run. Prints both rates and their ratio (goal: at least 0.9).
//
//   verification_bench <launcher path inside the package> <package manifest digest> [rounds]
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "layout.h"
#include "lumenstack/filesystem.h"
#include "manifest/verification.h"

namespace lumenstack {
namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const auto& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int bench(const std::string& launcher, const std::string& digest, int rounds) {
  const Result<installLayout> layout = discoverLayout(launcher, "", {});
  if (!layout) {
    std::fprintf(stderr, "layout: %s\n", layout.error().message().c_str());
    return 1;
  }
  // The three executables that verification digests for the default editor target.
  std::vector<std::string> contents;
  double mebibytes = 0;
  for (const std::string& path : {layout->bridge, layout->editor, layout->cli}) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) {
      std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
      return 1;
    }
    mebibytes += static_cast<double>(bytes->size()) / (1024.0 * 1024.0);
    contents.push_back(std::move(*bytes));
  }

  double raw = 1e9;
  double verify = 1e9;
  for (int round = 0; round < rounds; ++round) {
    raw = std::min(raw, secondsOf([&] {
      for (const std::string& bytes : contents) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr);
      }
    }));
    bool verified = false;
    verify = std::min(verify, secondsOf([&] { verified = verifyInstallation(digest, "", *layout).has_value(); }));
    if (!verified) {
      std::fprintf(stderr, "verification failed: %s\n", verifyInstallation(digest, "", *layout).error().message().c_str());
      return 1;
    }
  }
  std::printf("executables: 3 files, %.1f MiB in all; best of %d rounds\n", mebibytes, rounds);
  std::printf("raw OpenSSL SHA-256, bytes in memory: %8.1f MiB/s\n", mebibytes / raw);
  std::printf("verifyInstallation, whole package:    %8.1f MiB/s\n", mebibytes / verify);
  std::printf("ratio (goal >= 0.90): %.3f\n", raw / verify);
  return 0;
}

}  // namespace
}  // namespace lumenstack

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: verification_bench <launcher path inside the package> <digest> [rounds]\n");
    return 2;
  }
  return lumenstack::bench(argv[1], argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
}
