/*
 * Checks that startupErrorLines gives two lines: a header holding the error text trimmed at both
 * ends, then a fixed recovery line. The trimming covers ASCII whitespace and multi-byte Unicode
 * spaces but leaves inner line breaks alone. Text that trims to nothing is replaced by a fallback
 * wording.
 */
#include <gtest/gtest.h>

#include <string>

#include "startup_error.h"

namespace lumenstack {
namespace {

TEST(StartupErrorLines, TrimmedTextThenTheRecoveryLine) {
  const struct {
    const char* error;
    const char* shown;
  } cases[] = {
      {"editor target must be eeschema or pcbnew", "editor target must be eeschema or pcbnew"},
      {"  locate launcher: gone \r\n", "locate launcher: gone"},
      {"\t\v\fx y\n", "x y"},
      {"first\nsecond", "first\nsecond"},  // only the ends are trimmed
      {"\xC2\xA0\xE3\x80\x80wide spaces\xE2\x80\xA8", "wide spaces"},
      {"Verst\xC3\xA4rker", "Verst\xC3\xA4rker"},  // a name ending in a non-space multi-byte letter
      {"", "unknown launch failure"},
      {" \t\r\n", "unknown launch failure"},
      {"\xC2\x85", "unknown launch failure"},
  };
  for (const auto& c : cases) {
    // Every expected result uses the same prefix and recovery line, so cases differ only in the
    // middle text. Both lines end in a newline, including the last.
    const std::string want = std::string("Lumenstack startup error: ") + c.shown +
                             "\nRecovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.\n";
    EXPECT_EQ(startupErrorLines(c.error), want) << "error text \"" << c.error << "\"";
  }
}

}  // namespace
}  // namespace lumenstack
