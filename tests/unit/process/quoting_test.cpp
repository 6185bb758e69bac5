// The Windows command line and environment block: pure rules, the same on every host.
#include <gtest/gtest.h>

#include "lumenstack/process.h"

namespace lumenstack {
namespace {

TEST(QuoteWindowsArgument, FollowsTheSplittingRules) {
  struct Case {
    std::string argument;
    std::string want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {"a\nb", "\"a\nb\""},
      {" ", R"(" ")"},
      {R"(a"b)", R"(a\"b)"},
      {R"(")", R"(\")"},
      {R"(a\b)", R"(a\b)"},
      {R"(a\)", R"(a\)"},
      {R"(\\server\share\)", R"(\\server\share\)"},
      {R"(a b\)", R"("a b\\")"},
      {R"(a b\\)", R"("a b\\\\")"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\\"b c)", R"("a\\\\\"b c")"},
      {R"(a\\ b)", R"("a\\ b")"},
      {R"(C:\Program Files\KiCad\)", R"("C:\Program Files\KiCad\\")"},
      {"Verstärker", "Verstärker"},
      {"Verstärker Ω", "\"Verstärker Ω\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoteWindowsArgument(c.argument), c.want) << "argument: [" << c.argument << "]";
  }
}

TEST(WindowsCommandLine, QuotesTheProgramWholeAndEachArgument) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string want;
  };
  const Case cases[] = {
      {R"(C:\pkg\bin\kicad-cli.exe)", {"--version"}, R"(C:\pkg\bin\kicad-cli.exe --version)"},
      {R"(C:\Program Files\Lumenstack\bin\python.exe)", {"a b", ""},
       R"("C:\Program Files\Lumenstack\bin\python.exe" "a b" "")"},
      {R"(C:\x.exe)", {}, R"(C:\x.exe)"},
      {"", {"a"}, R"("" a)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowsCommandLine(c.program, c.arguments), c.want) << "program: [" << c.program << "]";
  }
}

TEST(WindowsEnvironmentBlock, KeepsOrderAndRepeatsAndEndsWithTwoNuls) {
  using namespace std::string_literals;
  struct Case {
    std::vector<std::string> entries;
    std::string want;
  };
  const Case cases[] = {
      {{}, "\0\0"s},
      {{"A=1"}, "A=1\0\0"s},
      {{"Z=1", "A=2", "z=3", "=C:=C:\\"}, "Z=1\0A=2\0z=3\0=C:=C:\\\0\0"s},
      {{"EMPTY="}, "EMPTY=\0\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowsEnvironmentBlock(c.entries), c.want) << "entries: " << c.entries.size();
  }
}

}  // namespace
}  // namespace lumenstack
