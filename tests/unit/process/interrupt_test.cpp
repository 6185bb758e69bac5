// The console interrupt while an InterruptScope lives: the context is cancelled and the process goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "interrupt_sender.h"
#include "lumenstack/interrupt.h"

namespace lumenstack {
namespace {

using namespace std::chrono_literals;

bool cancelledWithin(const CancelContext& context, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!context.isCancelled() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  return context.isCancelled();
}

TEST(InterruptScope, InterruptCancelsTheContextAndLaterOnesAreAbsorbed) {
  for (int scope = 0; scope < 2; ++scope) {
    CancelContext context;
    InterruptScope interception(context);
    EXPECT_FALSE(context.isCancelled());
    ASSERT_TRUE(testing::sendConsoleInterrupt()) << "scope " << scope;
    EXPECT_TRUE(cancelledWithin(context, 10s)) << "scope " << scope;
    ASSERT_TRUE(testing::sendConsoleInterrupt()) << "scope " << scope;
    std::this_thread::sleep_for(100ms);
  }
  // Still running: neither interrupt ended the process, and a second scope works like the first.
}

}  // namespace
}  // namespace lumenstack
