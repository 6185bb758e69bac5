// Digests of several installed files taken at once, reported as taking them one after another would.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

#include "lumenstack/error.h"

namespace lumenstack {

struct ExpectedFileDigest {
  std::string path;      // absolute
  std::string digest;    // the digest text that the file must have
  std::string mismatch;  // the error when it has another
};

// Digests every file with hashRegularFile, each streamed through its own SHA-256 by one of at most
// digestWorkerCount(files.size()) workers, and returns the error that checking the files one after
// another in list order would give first: the hashRegularFile failure unchanged, or the entry's
// mismatch text. So the error never depends on which worker finished first. Every worker has ended
// when it returns, on success and on failure.
[[nodiscard]] Status checkFileDigests(std::span<const ExpectedFileDigest> files);

// One worker per processor available to the process, no more than there are files, at least one.
[[nodiscard]] std::size_t digestWorkerCount(std::size_t files);

// The runner under checkFileDigests: check(i, stop) for each i in [0, count), started in ascending
// order on `workers` threads of control (the caller's is one of them). Returns the failure of the
// lowest index that failed, or success. Once index k has failed, no index above k is started, and the
// checks of those running get a stop request: their outcome can no longer be the one reported.
// Returns only after every check has returned.
using IndexedCheck = std::function<Status(std::size_t index, std::stop_token stop)>;
[[nodiscard]] Status firstFailureInOrder(std::size_t count, std::size_t workers, const IndexedCheck& check);

}  // namespace lumenstack
