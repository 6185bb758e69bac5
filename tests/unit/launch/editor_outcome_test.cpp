#include "launch/editor_outcome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace lumenstack {
namespace {

using namespace std::chrono_literals;

TEST(EditorOutcome, OutcomeBeforeCancellationIsTakenAsItWasPut) {
  CancelContext interrupt;
  EditorOutcome outcome(interrupt);
  std::thread waitTask([&] {
    std::this_thread::sleep_for(50ms);
    outcome.put(fail("exit status 3"));
  });
  EXPECT_EQ(outcome.waitFirst(), EditorOutcome::First::outcome);
  const Status taken = outcome.take();
  waitTask.join();
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message(), "exit status 3");
  interrupt.cancel();  // a later interrupt reaches no one
}

TEST(EditorOutcome, CancellationFirstThenTheOutcomeIsStillTaken) {
  CancelContext interrupt;
  EditorOutcome outcome(interrupt);
  std::thread interrupter([&] {
    std::this_thread::sleep_for(50ms);
    interrupt.cancel();
  });
  EXPECT_EQ(outcome.waitFirst(), EditorOutcome::First::cancellation);
  interrupter.join();
  std::thread waitTask([&] {
    std::this_thread::sleep_for(50ms);
    outcome.put({});
  });
  EXPECT_TRUE(outcome.take());
  waitTask.join();
}

TEST(EditorOutcome, CancellationWinsOverAnOutcomeThatCameWithIt) {
  CancelContext interrupt;
  std::optional<EditorOutcome> outcome;
  std::optional<EditorOutcome::First> seenMeanwhile;
  // Registered before the outcome listens, as the editor's own binding to the context is: the kill ends
  // the editor and its end is queued, and looked at, before the outcome hears of the cancellation.
  const std::size_t kill = interrupt.onCancel([&] {
    outcome->put(fail("exit status 1"));
    seenMeanwhile = outcome->waitFirst();
  });
  outcome.emplace(interrupt);
  interrupt.cancel();
  EXPECT_EQ(seenMeanwhile, EditorOutcome::First::cancellation);
  EXPECT_EQ(outcome->waitFirst(), EditorOutcome::First::cancellation);
  EXPECT_FALSE(outcome->take());
  interrupt.removeCallback(kill);
}

TEST(EditorOutcome, AContextCancelledBeforehandWinsAtOnce) {
  CancelContext interrupt;
  interrupt.cancel();
  EditorOutcome outcome(interrupt);
  EXPECT_EQ(outcome.waitFirst(), EditorOutcome::First::cancellation);
}

TEST(EditorOutcome, PutNeverWaitsForATaker) {
  CancelContext interrupt;
  EditorOutcome outcome(interrupt);
  std::thread waitTask([&] { outcome.put({}); });
  waitTask.join();  // ends although nobody has taken the outcome yet
  EXPECT_EQ(outcome.waitFirst(), EditorOutcome::First::outcome);
  EXPECT_TRUE(outcome.take());
}

}  // namespace
}  // namespace lumenstack
