// Console interrupt interception: while an InterruptScope lives, Ctrl+C and Ctrl+Break (SIGINT on
// POSIX) cancel the given context instead of ending the process; further interrupts are absorbed. The
// handler only signals; the work happens on the threads that watch the context.
#pragma once

#include <memory>

#include "lumenstack/cancellation.h"

namespace lumenstack {

class InterruptScope {
 public:
  explicit InterruptScope(CancelContext& context);
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
  ~InterruptScope();  // interception ends

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumenstack
