// A cancellation context: cancelled once (by the console interrupt, or by a test), observed by anyone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

namespace lumenstack {

// The text of the error that a cancelled context gives.
inline constexpr std::string_view contextCanceledText = "context canceled";

class CancelContext {
 public:
  CancelContext() = default;
  CancelContext(const CancelContext&) = delete;
  CancelContext& operator=(const CancelContext&) = delete;

  // Thread-safe and idempotent: the first call runs every registered callback once, on the calling thread.
  void cancel();
  [[nodiscard]] bool isCancelled() const;

  // Runs `callback` at cancellation, at once when already cancelled. The id removes it again; a removed
  // callback never runs after removeCallback returns.
  std::size_t onCancel(std::function<void()> callback);
  void removeCallback(std::size_t id);

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  bool running_ = false;
  std::condition_variable idle_;
  std::size_t nextId_ = 0;
  std::map<std::size_t, std::function<void()>> callbacks_;
};

}  // namespace lumenstack
