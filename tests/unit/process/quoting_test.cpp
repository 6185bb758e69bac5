// The Windows command line and environment block: pure rules, the same on every host.
#include <gtest/gtest.h>

#include "lumenstack/process.h"

namespace lumenstack {
namespace {

// An argument is quoted only when it is empty or holds a space, tab or line end; non-ASCII alone,
// as in Verstärker, leaves it bare.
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

// Each argument follows after one space and is quoted by the same rules, and with no arguments the
// program stands alone. An empty program becomes "" so that the first argument is not read as the
// program.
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

// Windows requires the block sorted by name without regard to case: UTF-16 units upper-cased one by one
// and compared as numbers, not by locale. The cases tell that order from a locale order, a byte order, a
// whole-entry order and a code-point order.
TEST(WindowsEnvironmentBlock, SortedByNameAsWindowsComparesAndEndsWithTwoNuls) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string want;
  };
  // Each entry ends with one NUL and the block with one more, so the empty list gives two NULs.
  // Sorting by name puts A=y before A0=x, although '=' (0x3D) is above '0' (0x30) in a whole-entry
  // order. AB_ comes before A_B because 'B' (0x42) is below '_' (0x5F).
  const Case cases[] = {
      {"empty list", {}, "\0\0"s},
      {"one entry", {"A=1"}, "A=1\0\0"s},
      {"empty value", {"EMPTY="}, "EMPTY=\0\0"s},
      {"case ignored; equal names keep their order; drive entries first",
       {"Z=1", "A=2", "z=3", "=C:=C:\\"}, "=C:=C:\\\0A=2\0Z=1\0z=3\0\0"s},
      {"already sorted stays", {"ALLUSERSPROFILE=x", "Path=y", "windir=z"},
       "ALLUSERSPROFILE=x\0Path=y\0windir=z\0\0"s},
      {"ordinal: an underscore sorts after the letters", {"A_B=1", "AB=2", "ab_=3"}, "AB=2\0ab_=3\0A_B=1\0\0"s},
      {"by name, not by whole entry", {"A0=x", "A=y", "PATHEXT=.EXE", "Path=C:\\bin"},
       "A=y\0A0=x\0Path=C:\\bin\0PATHEXT=.EXE\0\0"s},
      {"an entry without a value is all name", {"B=1", "ABC"}, "ABC\0B=1\0\0"s},
      {"non-ASCII letters in upper case: \u00ff is \u0178", {"\u00ff=1", "\u0100=2"},
       "\u0100=2\0\u00ff=1\0\0"s},
      {"the micro sign keeps its own value, as in Windows's case table", {"\u00c0=2", "\u00b5=1"},
       "\u00b5=1\0\u00c0=2\0\0"s},
      {"UTF-16 units: a surrogate pair sorts before U+FF3A", {"\uff5a=2", "\U0001F600=1"},
       "\U0001F600=1\0\uff5a=2\0\0"s},
  };
  // U+1F600 is the UTF-16 units D83D DE00, and D83D is below FF3A, the upper case of U+FF5A, so it
  // sorts first even though its code point is higher. ÿ upper-cases to U+0178, which is above
  // U+0100.
  for (const Case& c : cases) {
    EXPECT_EQ(windowsEnvironmentBlock(c.entries), c.want) << c.what;
  }
}

}  // namespace
}  // namespace lumenstack
