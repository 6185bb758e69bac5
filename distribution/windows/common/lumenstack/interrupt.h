// Console interrupt interception: while an InterruptScope lives, Ctrl+C and Ctrl+Break (SIGINT on
// POSIX) cancel the given context instead of ending the process; further interrupts are absorbed. No
// signal handler does the work: the context is cancelled on an ordinary thread (a sigwait thread on
// POSIX, the thread the system gives the console control handler on Windows). One scope at a time,
// opened and closed on the same thread; on POSIX, SIGINT is blocked in that thread and in the threads it
// starts afterwards, so the scope belongs near the start of the thread that starts the others.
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
