/*
 * Runs the registered callbacks at most once: cancel takes them out under the mutex and calls them
 * unlocked, onCancel calls a late registration at once, and removeCallback waits on idle_ while
 * running_ is set.
 */
#include "lumenstack/cancellation.h"

#include <utility>
#include <vector>

namespace lumenstack {

void CancelContext::cancel() {
  std::vector<std::function<void()>> toRun;
  {
    std::lock_guard lock(mutex_);
    // A second cancel returns at once, without waiting for the first one to finish running its
    // callbacks.
    if (cancelled_) return;
    cancelled_ = true;
    running_ = true;
    for (auto& [id, callback] : callbacks_) toRun.push_back(std::move(callback));
    callbacks_.clear();
  }
  for (auto& callback : toRun) callback();
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  idle_.notify_all();
}

bool CancelContext::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

std::size_t CancelContext::onCancel(std::function<void()> callback) {
  std::unique_lock lock(mutex_);
  const std::size_t id = nextId_++;
  if (cancelled_) {
    lock.unlock();
    callback();
    return id;
  }
  callbacks_.emplace(id, std::move(callback));
  return id;
}

void CancelContext::removeCallback(std::size_t id) {
  std::unique_lock lock(mutex_);
  callbacks_.erase(id);
  // A cancellation in progress may be running this callback right now: wait until it is done.
  idle_.wait(lock, [this] { return !running_; });
}

}  // namespace lumenstack
