/*
 * A one-slot handoff between the editor's wait task and the supervision. One mutex guards outcome_
 * and cancelled_, and both put and the cancellation callback notify changed_. The destructor
 * unregisters the callback so a late cancellation never touches a destroyed object.
 */
#include "launch/editor_outcome.h"

#include <utility>

namespace lumenstack {

EditorOutcome::EditorOutcome(CancelContext& interrupt) : interrupt_(interrupt) {
  callbackId_ = interrupt_.onCancel([this] {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    // The notify comes after the lock is released, so a woken waiter does not block at once on the
    // mutex.
    changed_.notify_all();
  });
}

EditorOutcome::~EditorOutcome() { interrupt_.removeCallback(callbackId_); }

void EditorOutcome::put(Status outcome) {
  {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
  }
  changed_.notify_all();
}

EditorOutcome::First EditorOutcome::waitFirst() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return outcome_.has_value() || cancelled_; });
  // isCancelled is asked as well, so a cancellation whose callback has not yet set cancelled_
  // still wins over an outcome.
  return cancelled_ || interrupt_.isCancelled() ? First::cancellation : First::outcome;
}

Status EditorOutcome::take() {
  std::unique_lock lock(mutex_);
  // After a cancellation this still waits for the editor's own outcome, and it resets the slot so
  // a later put can fill it again.
  changed_.wait(lock, [this] { return outcome_.has_value(); });
  Status outcome = std::move(*outcome_);
  outcome_.reset();
  return outcome;
}

}  // namespace lumenstack
