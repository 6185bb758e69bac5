// Concurrent digests reported as one pass in order would report them: the runner's ordering and its
// end, then the compiled-host files with several faults at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "manifest/file_digests.h"
#include "manifest/native_manifest.h"
#include "package_fixture.h"

namespace lumenstack {
namespace {

using namespace std::chrono_literals;
using testing::PackageFixture;

// Folds a Status into one comparable string, "<success>" or the error message, so a failed
// expectation prints what was actually reported.
std::string outcome(const Status& status) { return status ? "<success>" : status.error().message(); }

// Blocks until the stop request arrives (or a generous limit passes, so a fault fails instead of hanging).
bool awaitStop(const std::stop_token& stop) {
  // The 20 second limit turns a missing stop request into a false result and a failed expectation,
  // instead of a test that never ends; the loop polls every millisecond.
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (!stop.stop_requested()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Three checks run on three workers, and each calls widen, the call the caller-thread test below
// leaves out.
TEST(FirstFailureInOrderTest, ReportsTheLowestFailingIndexWhateverFinishesFirst) {
  // Index 0 fails last, index 2 fails at once: the error is still index 0's.
  for (int run = 0; run < 50; ++run) {
    // Repeated 50 times because the race varies from run to run. The 2ms sleep makes index 0 fail
    // well after index 2, yet every run must report index 0.
    const Status got = firstFailureInOrder(3, 3, [](std::size_t index, const CheckTask& task) -> Status {
      task.widen();
      // Index 1 passes, so the two failures are the lowest index and the highest.
      if (index == 1) return {};
      if (index == 0) std::this_thread::sleep_for(2ms);
      return fail("index " + std::to_string(index));
    });
    // ASSERT ends the test at the first wrong run and names it.
    ASSERT_EQ(outcome(got), "index 0") << "run " << run;
  }
}

TEST(FirstFailureInOrderTest, EveryCheckRunsOnceWhenAllPass) {
  // Worker counts below, near and above the seven checks; with 8 workers some have nothing to
  // take, and every index must still run exactly once.
  for (const std::size_t workers : {1U, 2U, 8U}) {
    // Atomics can be neither copied nor moved, so the vector is built at its size with each
    // counter zeroed and never resized. They are atomic because checks may run at once.
    std::vector<std::atomic<int>> runs(7);
    const Status got = firstFailureInOrder(runs.size(), workers, [&runs](std::size_t index, const CheckTask& task) -> Status {
      // Only the first check widens; every count below must still be 1.
      if (index == 0) task.widen();
      ++runs[index];
      return {};
    });
    EXPECT_EQ(outcome(got), "<success>") << workers << " workers";
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i << ", " << workers << " workers";
  }
}

// Four workers are allowed but no check calls widen, so each recorded thread id must be the
// caller's.
TEST(FirstFailureInOrderTest, WorkThatNeverAsksForHelpStaysOnTheCallersThread) {
  std::mutex mutex;
  std::vector<std::thread::id> threads;
  const Status got = firstFailureInOrder(4, 4, [&](std::size_t, const CheckTask&) -> Status {
    // The lock guards push_back, which would race if a check did run on another thread.
    const std::lock_guard lock(mutex);
    threads.push_back(std::this_thread::get_id());
    return {};
  });
  EXPECT_EQ(outcome(got), "<success>");
  // ASSERT first, so a short list cannot slip through the loop below with fewer checks seen.
  ASSERT_EQ(threads.size(), 4U);
  for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(FirstFailureInOrderTest, AFailureStopsLaterChecksAndNoWorkerOutlivesTheCall) {
  std::atomic<int> running{0};
  std::atomic<bool> laterStopped{false};
  std::atomic<bool> laterEnded{false};
  std::atomic<bool> lastStarted{false};
  // Three checks run on two workers, so index 2 can start only after index 0 or 1 ends. The test
  // expects index 0's failure to keep it from starting at all.
  const Status got = firstFailureInOrder(3, 2, [&](std::size_t index, const CheckTask& task) -> Status {
    task.widen();
    ++running;
    Status result;
    if (index == 0) {
      // Fails once index 1 is surely under way on the other worker.
      while (running.load() < 2) std::this_thread::yield();
      result = fail("index 0 failed");
    } else if (index == 1) {
      // awaitStop gives false after 20 seconds, which the expectation on laterStopped then
      // reports.
      laterStopped = awaitStop(task.stop);
      std::this_thread::sleep_for(50ms);  // still busy after the stop request: the call must wait for it
      laterEnded = true;
      // Index 1 fails too, but its message must lose to the lower index 0.
      result = fail("index 1 abandoned");
    } else {
      lastStarted = true;
    }
    // Every started check decrements before returning, so running is back to 0 only if all of them
    // ended before the call returned.
    --running;
    return result;
  });
  EXPECT_EQ(outcome(got), "index 0 failed");
  EXPECT_TRUE(laterStopped) << "the running later check got no stop request";
  EXPECT_TRUE(laterEnded) << "the call returned while a worker was still running";
  EXPECT_EQ(running.load(), 0);
  EXPECT_FALSE(lastStarted) << "a check after the failure was started";
}

TEST(CheckFileDigestsTest, WorkersNeverExceedFilesOrProcessors) {
  // Zero files still give one worker and one file gives one. Four files give at most four, and
  // past some count the number stops growing, so 1000 and 100000 files get the same.
  EXPECT_EQ(digestWorkerCount(0), 1U);
  EXPECT_EQ(digestWorkerCount(1), 1U);
  EXPECT_LE(digestWorkerCount(4), 4U);
  EXPECT_EQ(digestWorkerCount(1000), digestWorkerCount(100000));
}

// Two faults at once. The earlier file in the pass's order (bridge, editor, kicad-cli, patch) is made
// large, so that concurrently it fails last; the message must still be the earlier file's, every time.
struct TwoFaults {
  std::string_view name;
  void (*change)(PackageFixture&);
  std::string (*want)(const PackageFixture&);
};

// One mebibyte of 'x', so the earlier faulty file takes longest to hash and, hashed concurrently,
// tends to finish after the later one.
const std::string large(1 << 20, 'x');

// Each case gets a fresh fixture so its faults don't carry into the next. The same tree is then
// verified runs times, and an ASSERT leaves this helper at the first differing message.
void expectSameMessageEveryRun(std::span<const TwoFaults> cases, int runs) {
  for (const TwoFaults& c : cases) {
    PackageFixture f;
    c.change(f);
    // Computed after the change because some expected messages contain a fixture path such as
    // layout.bridge.
    const std::string want = c.want(f);
    for (int run = 0; run < runs; ++run) {
      ASSERT_EQ(outcome(verifyNativeManifest(f.native, f.package, f.layout)), want) << c.name << ", run " << run;
    }
  }
}

TEST(CheckFileDigestsTest, TwoFilesWrongAtOnceGiveTheSameMessageEveryTime) {
  const TwoFaults cases[] = {
      {"bridge and kicad-cli replaced",
       [](PackageFixture& f) {
         f.replaceFile("bin/lumenstack-kicad-native-bridge.exe", large);
         f.replaceFile("bin/kicad-cli.exe", "other cli");
       },
       [](const PackageFixture&) { return std::string("package-owned runtime digest mismatch: lumenstack-kicad-native-bridge.exe"); }},
      {"editor replaced, patch missing",
       [](PackageFixture& f) {
         f.replaceFile("bin/pcbnew.exe", large);
         // The missing patch comes after the editor in the pass's order, so the editor's mismatch
         // decides.
         std::filesystem::remove(f.at("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch"));
       },
       [](const PackageFixture&) { return std::string("package-owned runtime digest mismatch: pcbnew.exe"); }},
      {"bridge missing, editor and kicad-cli replaced",
       [](PackageFixture& f) {
         // A missing file has its own message, and as the first file in the order it wins over
         // both replaced files.
         std::filesystem::remove(f.at("bin/lumenstack-kicad-native-bridge.exe"));
         f.replaceFile("bin/pcbnew.exe", large);
         f.replaceFile("bin/kicad-cli.exe", "other cli");
       },
       [](const PackageFixture& f) { return "required package file is missing or not regular: " + f.layout.bridge; }},
      {"kicad-cli replaced, patch replaced",
       [](PackageFixture& f) {
         f.replaceFile("bin/kicad-cli.exe", large);
         f.replaceFile("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch", "other\n");
       },
       [](const PackageFixture&) { return std::string("package-owned runtime digest mismatch: kicad-cli.exe"); }},
  };
  // 200 runs per case give the concurrent finishing order many chances to differ.
  expectSameMessageEveryRun(cases, 200);
}

// A malformed expected digest ends a one-after-another pass before its file is hashed: files before it
// still decide the error, files after it (and the patch) never do.
TEST(CheckFileDigestsTest, AMalformedExpectedDigestEndsThePassWhereItStands) {
  const TwoFaults cases[] = {
      {"bridge digest malformed, kicad-cli and patch missing",
       [](PackageFixture& f) {
         // Not 64 lower-hex characters, so it gets the missing-digest message, ahead of the
         // missing kicad-cli and patch.
         f.native.RuntimeIdentity.BridgeSHA256 = "not a digest";
         std::filesystem::remove(f.at("bin/kicad-cli.exe"));
         std::filesystem::remove(f.at("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch"));
       },
       [](const PackageFixture&) { return std::string("compiled-host runtime digest is missing for lumenstack-kicad-native-bridge.exe"); }},
      {"bridge missing, kicad-cli digest malformed",
       [](PackageFixture& f) {
         std::filesystem::remove(f.at("bin/lumenstack-kicad-native-bridge.exe"));
         // The kicad-cli digest is malformed, but the bridge comes first and its missing file
         // decides.
         f.native.RuntimeIdentity.CLISHA256.clear();
       },
       [](const PackageFixture& f) { return "required package file is missing or not regular: " + f.layout.bridge; }},
      {"editor replaced, kicad-cli digest malformed",
       [](PackageFixture& f) {
         f.replaceFile("bin/pcbnew.exe", large);
         // Sixty-four upper-case letters have the right length but the wrong form. The editor
         // precedes kicad-cli, so its mismatch on the large file is reported.
         f.native.RuntimeIdentity.CLISHA256 = std::string(64, 'A');
       },
       [](const PackageFixture&) { return std::string("package-owned runtime digest mismatch: pcbnew.exe"); }},
      {"kicad-cli digest malformed, patch replaced",
       [](PackageFixture& f) {
         // The pass ends at the malformed kicad-cli digest, so the replaced patch after it is
         // never compared.
         f.native.RuntimeIdentity.CLISHA256.clear();
         f.replaceFile("share/lumenstack-kicad/kicad-host-source/0001-lumenstack-native-aui-host.patch", "other\n");
       },
       [](const PackageFixture&) { return std::string("compiled-host runtime digest is missing for kicad-cli.exe"); }},
  };
  // Twenty runs per case, each of which must give the same message.
  expectSameMessageEveryRun(cases, 20);
}

}  // namespace
}  // namespace lumenstack
