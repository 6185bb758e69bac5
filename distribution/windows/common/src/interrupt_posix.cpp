// POSIX: SIGINT is blocked in the thread that opens the scope (and so in every thread it starts later)
// and taken by a dedicated thread with sigwait. No signal handler runs: cancelling the context, which
// may kill children, happens on that ordinary thread. The scope must end on the thread that opened it.
#include <csignal>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "lumenstack/interrupt.h"

namespace lumenstack {

struct InterruptScope::State {
  sigset_t previousMask{};
  std::atomic<bool> ending{false};
  std::thread watcher;
};

InterruptScope::InterruptScope(CancelContext& context) : state_(std::make_unique<State>()) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &state_->previousMask);
  State& state = *state_;
  state.watcher = std::thread([&state, &context, interrupt] {
    for (;;) {
      int received = 0;
      if (sigwait(&interrupt, &received) != 0) continue;
      if (state.ending.load()) return;
      // Later interrupts are taken and dropped the same way: cancelling twice does nothing.
      context.cancel();
    }
  });
}

InterruptScope::~InterruptScope() {
  state_->ending.store(true);
  // Wakes the watcher with a SIGINT aimed at it alone; it sees `ending` and returns.
  pthread_kill(state_->watcher.native_handle(), SIGINT);
  state_->watcher.join();
  // An interrupt that came while the scope lived but was not taken yet is absorbed too, rather than
  // ending the process the moment the mask is restored.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  const timespec noWait{0, 0};
  while (sigtimedwait(&interrupt, nullptr, &noWait) == SIGINT) {
  }
  pthread_sigmask(SIG_SETMASK, &state_->previousMask, nullptr);
}

}  // namespace lumenstack
