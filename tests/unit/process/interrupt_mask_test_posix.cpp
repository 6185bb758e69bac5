// POSIX only: the scope blocks SIGINT in its thread while it lives and gives the old mask back.
#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

#include "lumenstack/interrupt.h"

namespace lumenstack {
namespace {

bool interruptBlocked() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGINT) == 1;
}

TEST(InterruptScope, RestoresTheSignalMaskAtTheEnd) {
  ASSERT_FALSE(interruptBlocked());
  {
    CancelContext context;
    InterruptScope interception(context);
    EXPECT_TRUE(interruptBlocked());
  }
  EXPECT_FALSE(interruptBlocked());
}

}  // namespace
}  // namespace lumenstack
