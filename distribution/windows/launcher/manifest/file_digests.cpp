#include "manifest/file_digests.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "lumenstack/processors.h"
#include "manifest/bound_file.h"

namespace lumenstack {
namespace {

class OrderedRun {
 public:
  OrderedRun(std::size_t count, std::size_t workers, const IndexedCheck& check)
      : check_(check), workers_(workers), outcomes_(count), stops_(count), lowestFailed_(count) {}

  Status run() {
    work(0);
    helpers_.clear();  // joins every helper
    for (Status& outcome : outcomes_) {
      if (!outcome) return outcome;
    }
    return {};
  }

 private:
  void work(std::size_t worker) {
    const std::function<void()> widenWork = [this] { widen(); };
    for (;;) {
      const std::size_t index = next_.fetch_add(1);
      if (index >= outcomes_.size() || index > lowestFailed_.load()) return;
      outcomes_[index] = check_(index, CheckTask{worker, stops_[index].get_token(), widenWork});
      if (outcomes_[index]) continue;
      std::size_t seen = lowestFailed_.load();
      while (index < seen && !lowestFailed_.compare_exchange_weak(seen, index)) {
      }
      for (std::size_t later = index + 1; later < stops_.size(); ++later) stops_[later].request_stop();
    }
  }

  // Only the caller's thread touches helpers_.
  void widen() {
    if (std::this_thread::get_id() != caller_ || widened_) return;
    widened_ = true;
    helpers_.reserve(workers_ > 0 ? workers_ - 1 : 0);
    for (std::size_t i = 1; i < workers_; ++i) {
      // Without another thread the remaining workers do every check; only the speed differs.
      try {
        helpers_.emplace_back([this, i] { work(i); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  const IndexedCheck& check_;
  const std::size_t workers_;
  const std::thread::id caller_ = std::this_thread::get_id();
  std::vector<Status> outcomes_;
  std::vector<std::stop_source> stops_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> lowestFailed_;
  bool widened_ = false;
  std::vector<std::jthread> helpers_;  // last: joined before anything they use is destroyed
};

}  // namespace

std::size_t digestWorkerCount(std::size_t files) { return std::max<std::size_t>(1, std::min(availableProcessors(), files)); }

Status firstFailureInOrder(std::size_t count, std::size_t workers, const IndexedCheck& check) {
  return OrderedRun(count, workers, check).run();
}

Status checkFileDigests(std::span<const ExpectedFileDigest> files) {
  const std::size_t workers = digestWorkerCount(files.size());
  // One block per worker, made at its first file and reused for the next: fresh pages cost a fault each.
  std::vector<std::unique_ptr<std::byte[]>> blocks(workers);
  return firstFailureInOrder(files.size(), workers, [files, &blocks](std::size_t index, const CheckTask& task) -> Status {
    std::unique_ptr<std::byte[]>& block = blocks[task.worker];
    // Not zero-filled: clearing a whole block costs more than hashing a small file.
    if (!block) block = std::make_unique_for_overwrite<std::byte[]>(hashBlockSize);
    const ExpectedFileDigest& file = files[index];
    const Result<std::string> actual =
        hashRegularFileWith(file.path, std::span<std::byte>(block.get(), hashBlockSize), task.stop, task.widen);
    if (!actual) return std::unexpected(actual.error());
    if (*actual != file.digest) return fail(file.mismatch);
    return {};
  });
}

}  // namespace lumenstack
