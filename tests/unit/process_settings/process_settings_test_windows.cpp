// Windows only: the real shell32 and kernel32 calls, and the system's message texts. Wine words some
// messages differently from Windows; either wording is the system's own.
#include <windows.h>

#include <gtest/gtest.h>

#include "host_support.h"
#include "lumenstack/system_error.h"
#include "process_settings.h"

namespace lumenstack {
namespace {

using testing::hostPath;

// The system's trailing line break is cut and the final full stop stays. A code without a message
// reads as its decimal number, 0x2000abcd being 536914893.
TEST(WindowsErrorText, IsTheSystemsMessageWithItsFullStopOrTheNumber) {
  const std::string accessDenied = windowsErrorText(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(accessDenied == "Access is denied." || accessDenied == "Access denied.") << accessDenied;
  EXPECT_EQ(windowsErrorText(0x2000abcd), "winapi error #536914893");
  const std::string notFound = windowsErrorText(2);
  // Whichever wording the host uses, error 2 must give some text.
  EXPECT_FALSE(notFound.empty());
  EXPECT_NE(notFound.back(), '\n');
  EXPECT_NE(notFound.back(), '\r');
}

// A second call must succeed too, so setting the identity again is not an error.
TEST(ApplyProcessIdentity, SucceedsAndCanBeRepeated) {
  EXPECT_TRUE(applyProcessIdentity());
  EXPECT_TRUE(applyProcessIdentity());
}

// Bin and lib may name the same directory.
TEST(ConfigurePackageDLLSearch, AcceptsExistingDirectories) {
  installLayout layout;
  layout.bin = hostPath(PROCESS_SETTINGS_SCRATCH);
  layout.lib = hostPath(PROCESS_SETTINGS_SCRATCH);
  const Status got = configurePackageDLLSearch(layout);
  EXPECT_TRUE(got) << got.error().message();
}

// Only bin is missing, so the failure must come from it and name that path exactly as given.
TEST(ConfigurePackageDLLSearch, RefusedBinNamesThePathAndTheSystemsText) {
  installLayout layout;
  layout.bin = hostPath(PROCESS_SETTINGS_SCRATCH) + R"(\does-not-exist\bin)";
  layout.lib = hostPath(PROCESS_SETTINGS_SCRATCH);
  const Status got = configurePackageDLLSearch(layout);
  ASSERT_FALSE(got);
  const std::string prefix = "AddDllDirectory(" + layout.bin + "): ";
  const std::string message = got.error().message();
  EXPECT_TRUE(message == prefix + "The system cannot find the path specified." || message == prefix + "Path not found.")
      << message;
}

}  // namespace
}  // namespace lumenstack
