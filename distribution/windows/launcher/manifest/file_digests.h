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
// digestWorkerCount(files.size()) workers (more than one only once a file needs more than one block:
// for small files a thread costs more than it saves), and returns the error that checking the files one after
// another in list order would give first: the hashRegularFile failure unchanged, or the entry's
// mismatch text. So the error never depends on which worker finished first. Every worker has ended
// when it returns, on success and on failure.
[[nodiscard]] Status checkFileDigests(std::span<const ExpectedFileDigest> files);

// One worker per processor available to the process, no more than there are files, at least one.
[[nodiscard]] std::size_t digestWorkerCount(std::size_t files);

// What a check of firstFailureInOrder is given: which worker runs it, a stop request for work that can no longer matter,
// and widen(), which starts the other workers. Only a call from the caller's thread starts them, at
// its first call, so work that never asks for help starts no thread.
struct CheckTask {
  std::size_t worker;  // 0 for the caller's thread, 1 and up for the others
  std::stop_token stop;
  std::function<void()> widen;
};
using IndexedCheck = std::function<Status(std::size_t index, const CheckTask& task)>;

// The runner under checkFileDigests: check(i, task) for each i in [0, count), started in ascending
// order on at most `workers` threads of control, the caller's among them. Returns the failure of the
// lowest index that failed, or success. Once index k has failed, no index above k is started, and the
// running checks of those get a stop request: their outcome can no longer be the one reported.
// Returns only after every check has returned and every other worker has ended.
[[nodiscard]] Status firstFailureInOrder(std::size_t count, std::size_t workers, const IndexedCheck& check);

}  // namespace lumenstack
