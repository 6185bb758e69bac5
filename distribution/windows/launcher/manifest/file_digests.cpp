#include "manifest/file_digests.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "lumenstack/processors.h"
#include "manifest/bound_file.h"

namespace lumenstack {

std::size_t digestWorkerCount(std::size_t files) { return std::max<std::size_t>(1, std::min(availableProcessors(), files)); }

Status firstFailureInOrder(std::size_t count, std::size_t workers, const IndexedCheck& check) {
  std::vector<Status> outcomes(count);
  std::vector<std::stop_source> stops(count);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> lowestFailed{count};
  const auto work = [&] {
    for (;;) {
      const std::size_t index = next.fetch_add(1);
      if (index >= count || index > lowestFailed.load()) return;
      outcomes[index] = check(index, stops[index].get_token());
      if (outcomes[index]) continue;
      std::size_t seen = lowestFailed.load();
      while (index < seen && !lowestFailed.compare_exchange_weak(seen, index)) {
      }
      for (std::size_t later = index + 1; later < count; ++later) stops[later].request_stop();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(workers > 0 ? workers - 1 : 0);
    for (std::size_t i = 1; i < workers; ++i) {
      // Without another thread the remaining workers do all the checks; only the speed differs.
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
  }  // every helper joined here
  for (Status& outcome : outcomes) {
    if (!outcome) return outcome;
  }
  return {};
}

Status checkFileDigests(std::span<const ExpectedFileDigest> files) {
  return firstFailureInOrder(files.size(), digestWorkerCount(files.size()),
                             [files](std::size_t index, std::stop_token stop) -> Status {
                               const ExpectedFileDigest& file = files[index];
                               const Result<std::string> actual = hashRegularFile(file.path, std::move(stop));
                               if (!actual) return std::unexpected(actual.error());
                               if (*actual != file.digest) return fail(file.mismatch);
                               return {};
                             });
}

}  // namespace lumenstack
