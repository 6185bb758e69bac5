// Windows only: how background children (the probes and the sidecar) and foreground children (the
// editor) are created, and a launcher whose own standard handles are unusable.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host_support.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/process.h"

namespace lumenstack {
namespace {

const std::string childProgram = testing::hostPath(PROCESS_TEST_CHILD);
const std::string scratch = testing::hostPath(PROCESS_TEST_SCRATCH);

bool isWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The child's "creation" report when it runs in the foreground, with the launcher's streams.
std::string foregroundCreation() {
  (void)createDirectories(scratch);
  const std::string report = scratch + "\\creation.txt";
  Result<ChildProcess> child = ChildProcess::start({childProgram, {"--to", report, "creation"}, {}, std::nullopt, ChildStreams::inherit});
  if (!child) return "start: " + child.error().message();
  if (Status ended = child->wait(); !ended) return "wait: " + ended.error().message();
  return readWholeFile(report).value_or("<unreadable>");
}

std::string consoleWindowLine(bool present) { return std::string("console-window ") + (present ? "1" : "0") + "\n"; }

// A child that lacks a DLL or crashes must not leave a modal box that nobody may be there to close.
TEST(ChildCreation, BackgroundChildrenInheritAnErrorModeWithoutDialogsAndTheEditorKeepsTheLaunchers) {
  if (isWine()) GTEST_SKIP() << "Wine does not pass the error mode on to children";
  const UINT own = GetErrorMode();
  const CapturedRun background = runCapturingOutput(childProgram, {"creation"});
  ASSERT_TRUE(background.exit) << background.exit.error().message();
  const UINT quiet = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  EXPECT_NE(background.output.find("error-mode " + std::to_string(own | quiet) + "\n"), std::string::npos)
      << background.output;
  EXPECT_NE(foregroundCreation().find("error-mode " + std::to_string(own) + "\n"), std::string::npos);
  EXPECT_EQ(GetErrorMode(), own) << "the launcher's own error mode is restored";
}

// A background child shares the launcher's console window when it has one, and otherwise gets a console
// without a window instead of a new visible one.
TEST(ChildCreation, BackgroundChildrenOpenNoConsoleWindowOfTheirOwn) {
  const bool own = GetConsoleWindow() != nullptr;
  const CapturedRun background = runCapturingOutput(childProgram, {"creation"});
  ASSERT_TRUE(background.exit) << background.exit.error().message();
  EXPECT_NE(background.output.find(consoleWindowLine(own)), std::string::npos) << background.output;
}

// A standard handle that cannot be duplicated (closed behind the launcher's back, or never valid) is
// replaced by the null device, as a missing one is; it does not stop the launch.
TEST(ChildCreation, AStaleStandardHandleBecomesTheNullDevice) {
  (void)createDirectories(scratch);
  const std::string report = scratch + "\\stale-stdin.txt";
  (void)removeFile(report);
  const HANDLE own = GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7ffc))));
  Result<ChildProcess> child = ChildProcess::start({childProgram, {"--to", report, "stdin"}, {}, std::nullopt, ChildStreams::inherit});
  SetStdHandle(STD_INPUT_HANDLE, own);
  ASSERT_TRUE(child) << child.error().message();
  ASSERT_TRUE(child->wait());
  EXPECT_EQ(readWholeFile(report).value_or("<unreadable>"), "read 0 bytes\n");
}

}  // namespace
}  // namespace lumenstack
