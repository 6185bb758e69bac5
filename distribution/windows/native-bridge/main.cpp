// The bridge's entry: one option in, one report or verdict out, exit code 0, 1 or 2. Output goes
// through the C runtime's text-mode streams, so Windows readers see CRLF line ends.
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

#include "identity_report.h"
#include "self_test.h"

namespace {

constexpr int exitDone = 0;
constexpr int exitSelfTestFailed = 1;
constexpr int exitUsage = 2;

constexpr std::string_view usageLine = "usage: lumenstack-kicad-native-bridge --version|--self-test\n";

enum class Command { version, selfTest, usage };

// Only the first argument counts, and only as the whole option: no case folding, prefixes,
// "=value" forms or single dashes.
Command chooseCommand(std::span<char* const> commandLine) {
  if (commandLine.size() < 2) return Command::usage;
  const std::string_view first = commandLine[1];
  if (first == "--version") return Command::version;
  if (first == "--self-test") return Command::selfTest;
  return Command::usage;
}

// A failed write changes nothing: the exit code depends on the command alone.
void writeText(std::FILE* stream, std::string_view text) {
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), stream));
}

}  // namespace

int main(int argc, char** argv) {
  namespace bridge = lumenstack::bridge;
  switch (chooseCommand({argv, static_cast<std::size_t>(argc)})) {
    case Command::version:
      writeText(stdout, bridge::identityReport());
      return exitDone;
    case Command::selfTest: {
      const bool passed = bridge::runSelfTest();
      writeText(stdout, bridge::selfTestVerdict(passed));
      writeText(stdout, "\n");
      return passed ? exitDone : exitSelfTestFailed;
    }
    case Command::usage:
      break;
  }
  writeText(stderr, usageLine);
  return exitUsage;
}
