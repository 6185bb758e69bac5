/*
 * Covers the host filesystem helpers the launcher relies on. currentExecutablePath is checked for
 * this test binary, absolutePath for resolving against the working directory and cleaning the
 * result, and statusOf for reporting an entry's kind or an error that names a missing path. The
 * cases run inside a temporary TestDirectory, and UTF-8 non-ASCII names check that such paths
 * survive the calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "test_directory.h"

namespace lumenstack {
namespace {

using testing::CurrentDirectory;
using testing::TestDirectory;

TEST(CurrentExecutablePath, IsThisTestProgram) {
  const Result<std::string> got = currentExecutablePath();
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_TRUE(hostpath::isAbs(*got)) << *got;
  // The expected name is this test binary's own file name, so renaming the test target breaks this
  // check.
  EXPECT_EQ(hostpath::base(*got), "spine_launcher_test.exe") << *got;
  // value_or(other) turns a failed status into a kind that differs from regular, so the check
  // fails instead of reading an error.
  EXPECT_EQ(statusOf(*got).value_or(EntryKind::other), EntryKind::regular) << *got;
}

TEST(AbsolutePath, ResolvesAgainstTheCurrentDirectoryAndCleans) {
  TestDirectory dir;
  dir.createDirectory("Meine Entw\xC3\xBCrfe");
  const CurrentDirectory inside(dir.entry("Meine Entw\xC3\xBCrfe"));
  // An empty input and . both give the current directory itself. Doubled separators, . and .. are
  // cleaned away, and an absolute input is only cleaned.
  const struct {
    std::string input;
    std::string want;
  } cases[] = {
      {"amp.kicad_pro", dir.entry("Meine Entw\xC3\xBCrfe/amp.kicad_pro")},
      {"", dir.entry("Meine Entw\xC3\xBCrfe")},
      {".", dir.entry("Meine Entw\xC3\xBCrfe")},
      {"../x/./y//z/..", dir.entry("x/y")},
      {dir.entry("a/../b/./c"), dir.entry("b/c")},
  };
  for (const auto& c : cases) {
    const Result<std::string> got = absolutePath(c.input);
    EXPECT_EQ(got.value_or("error: " + (got ? "" : got.error().message())), c.want) << "absolutePath(" << c.input << ")";
  }
}

TEST(StatusOf, KindsAndMissingEntries) {
  TestDirectory dir;
  dir.createFile("Verst\xC3\xA4rker.kicad_sch");
  // A directory with a design extension shows that the kind comes from the entry on disk, not from
  // the name.
  dir.createDirectory("amp.kicad_sch");
  const Result<EntryKind> file = statusOf(dir.entry("Verst\xC3\xA4rker.kicad_sch"));
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(*file, EntryKind::regular);
  const Result<EntryKind> directory = statusOf(dir.entry("amp.kicad_sch"));
  ASSERT_TRUE(directory.has_value()) << directory.error().message();
  EXPECT_EQ(*directory, EntryKind::directory);
  const Result<EntryKind> missing = statusOf(dir.entry("missing.kicad_sch"));
  ASSERT_FALSE(missing.has_value());
  // The message names the path it is about.
  EXPECT_NE(missing.error().message().find(dir.entry("missing.kicad_sch")), std::string::npos)
      << missing.error().message();
}

}  // namespace
}  // namespace lumenstack
