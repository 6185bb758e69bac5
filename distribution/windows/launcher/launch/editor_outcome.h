// Where the editor's wait task leaves its outcome (a queue of one slot), and the supervision's wait for
// whichever comes first: that outcome or the interrupt context's cancellation.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include "lumenstack/cancellation.h"
#include "lumenstack/error.h"

namespace lumenstack {

class EditorOutcome {
 public:
  explicit EditorOutcome(CancelContext& interrupt);
  EditorOutcome(const EditorOutcome&) = delete;
  EditorOutcome& operator=(const EditorOutcome&) = delete;
  ~EditorOutcome();  // stops listening to the context

  // The wait task's one put; never blocks, so the task ends even when no one is waiting yet.
  void put(Status outcome);

  enum class First { outcome, cancellation };
  // Blocks until an outcome is queued or the context is cancelled. When both are ready, the cancellation
  // wins: cancelling kills the editor, whose end may reach the slot before the cancellation reaches
  // this object, and the interrupt must not be reported as the editor's failure.
  [[nodiscard]] First waitFirst();
  // Blocks until the outcome is queued and takes it.
  [[nodiscard]] Status take();

 private:
  CancelContext& interrupt_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Status> outcome_;
  bool cancelled_ = false;
  std::size_t callbackId_ = 0;  // registered last: the callback may run at once
};

}  // namespace lumenstack
