// Both flavours run on every host: the Windows rules are checked on Linux and under Wine alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lumenstack/path.h"

namespace lumenstack {
namespace {

struct TextCase {
  const char* input;
  const char* want;
};

// join takes a brace list; the tables hold vectors.
std::string joinParts(const std::vector<std::string_view>& p) {
  switch (p.size()) {
    case 2: return winpath::join({p[0], p[1]});
    case 3: return winpath::join({p[0], p[1], p[2]});
    case 4: return winpath::join({p[0], p[1], p[2], p[3]});
    default: return "(unsupported part count)";
  }
}

std::string show(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "(none)"; }

struct RelCase {
  const char* base;
  const char* target;
  std::optional<std::string> want;  // nullopt: no relative path exists
};

template <std::size_t N>
void expectRel(std::optional<std::string> (*rel)(std::string_view, std::string_view), const RelCase (&cases)[N]) {
  for (const RelCase& c : cases) {
    const std::optional<std::string> got = rel(c.base, c.target);
    EXPECT_EQ(got, c.want) << "rel(" << c.base << ", " << c.target << "): got " << show(got) << " want "
                           << show(c.want);
  }
}

TEST(WinPath, Clean) {
  const TextCase cases[] = {
      {"", "."},
      {"abc", "abc"},
      {"a/b\\c", R"(a\b\c)"},
      {"abc//def\\\\ghi", R"(abc\def\ghi)"},
      {"abc/./def/", R"(abc\def)"},
      {"..", ".."},
      {"../../abc", R"(..\..\abc)"},
      {"abc/../../././../def", R"(..\..\def)"},
      {"/", "\\"},
      {"\\", "\\"},
      {"/..", "\\"},
      {R"(\a\..\..\b)", R"(\b)"},
      {"c:", "c:."},
      {R"(c:\)", R"(c:\)"},
      {R"(C:\..)", R"(C:\)"},
      {"C:/a//b/./c/..", R"(C:\a\b)"},
      {R"(c:\abc\def\..\..)", R"(c:\)"},
      {R"(c:abc\..\..\.\.\..\def)", R"(c:..\..\def)"},
      {R"(c:\b:\..\..\..\d)", R"(c:\d)"},
      {R"(\\host\share)", R"(\\host\share)"},
      {R"(\\host\share\foo\..\..\..\bar)", R"(\\host\share\bar)"},
      {"//host/share/foo/../baz", R"(\\host\share\baz)"},
      {R"(\\i\..\c$)", R"(\\i\..\c$)"},
      {"//abc//", R"(\\abc\\)"},
      {R"(\\?\C:\)", R"(\\?\C:\)"},
      {R"(\??\x)", R"(\??\x)"},  // a bare device volume stays as it is, like a bare share
      {R"(\\.\pipe)", R"(\\.\pipe)"},
      {R"(\\.\C:\a\..\..\bar)", R"(\\.\C:\bar)"},
      // A rewritten relative path must not turn into a drive or a device path.
      {"a/../c:", R"(.\c:)"},
      {R"(a\..\:o\x)", R"(:o\x)"},  // cleans as ":o\x" itself does: only a drive is guarded
      {R"(a\..\ab:c)", R"(ab:c)"},
      {R"(\./\:)", R"(\:)"},
      {R"(\a\..\??x\y)", R"(\??x\y)"},  // not a device path: nothing to guard
      {R"(\??.B\..\??)", R"(\.\??)"},      // guarded though "\??" is how the input begins
      {R"(\\.\\x)", R"(\\.\.\x)"},        // "x" is no device name here, and does not become one
      {R"(\\.\.\x)", R"(\\.\.\x)"},
      {"a/../../c:", R"(..\c:)"},
      {"foo:bar", "foo:bar"},
      {"/a/../?\?/a", R"(\.\??\a)"},
      {"Verst\xC3\xA4rker/./Entw\xC3\xBCrfe", "Verst\xC3\xA4rker\\Entw\xC3\xBC" "rfe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(winpath::clean(c.input), c.want) << "clean(" << c.input << ")";
  }
}

TEST(WinPath, VolumeNameAndIsAbs) {
  const struct {
    const char* input;
    const char* volume;
    bool absolute;
  } cases[] = {
      {R"(C:\a\b)", "C:", true},
      {"c:/a/b", "c:", true},
      {"C:", "C:", false},
      {"C:a\\b", "C:", false},
      {"c::", "c:", false},
      {"", "", false},
      {"a\\b", "", false},
      {"\\", "", false},
      {"\\Windows", "", false},
      {R"(\:x)", "", false},  // rooted: a separator never begins a drive
      {R"(\\host\share)", R"(\\host\share)", true},
      {R"(\\host\share\x)", R"(\\host\share)", true},
      {"//host/share//foo", "//host/share", true},
      {R"(\\host)", R"(\\host)", true},
      {R"(\\host\)", R"(\\host\)", true},
      {R"(\\\host\share)", R"(\\\host)", true},
      {R"(\\.\C:\a)", R"(\\.\C:)", true},
      {R"(\\?\C:\a)", R"(\\?\C:)", true},
      {R"(\??\x\y)", R"(\??\x)", true},
      {R"(\\.\)", R"(\\.)", true},  // no device name: the prefix alone
      {R"(\\?\..\x)", R"(\\?)", true},
      {R"(\\.\UNC\host\share\a)", R"(\\.\UNC\host\share)", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(winpath::volumeName(c.input), c.volume) << "volumeName(" << c.input << ")";
    EXPECT_EQ(winpath::isAbs(c.input), c.absolute) << "isAbs(" << c.input << ")";
  }
}

TEST(WinPath, DirAndBase) {
  const struct {
    const char* input;
    const char* dir;
    const char* base;
  } cases[] = {
      {R"(C:\a\b.exe)", R"(C:\a)", "b.exe"},
      {R"(E:\x.exe)", R"(E:\)", "x.exe"},
      {R"(E:\)", R"(E:\)", "\\"},
      {"E:", "E:.", "\\"},
      {"E:x.exe", "E:.", "x.exe"},
      {R"(c:a\b\c)", R"(c:a\b)", "c"},
      {"C:/Program Files//Tool/bin/../bin/l.exe", R"(C:\Program Files\Tool\bin)", "l.exe"},
      {R"(D:\a\b\)", R"(D:\a\b)", "b"},
      {R"(\\host\share)", R"(\\host\share)", "\\"},
      {R"(\\host\share\)", R"(\\host\share\)", "\\"},
      {R"(\\host\share\a)", R"(\\host\share\)", "a"},
      {R"(\\host\share\a\b)", R"(\\host\share\a)", "b"},
      {"a/b", "a", "b"},
      {"b", ".", "b"},
      {"", ".", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(winpath::dir(c.input), c.dir) << "dir(" << c.input << ")";
    EXPECT_EQ(winpath::base(c.input), c.base) << "base(" << c.input << ")";
  }
}

TEST(WinPath, Join) {
  const struct {
    std::vector<std::string_view> parts;
    const char* want;
  } cases[] = {
      {{"directory", "file"}, R"(directory\file)"},
      {{R"(C:\Windows\)", "System32"}, R"(C:\Windows\System32)"},
      {{R"(C:\Windows\)", ""}, R"(C:\Windows)"},
      {{R"(C:\)", "lib"}, R"(C:\lib)"},
      {{"C:", "a"}, "C:a"},
      {{"C:", "", "b"}, "C:b"},
      {{"C:", ""}, "C:."},
      {{"C:", R"(\a)"}, R"(C:\a)"},
      {{"C:a", "b", "d"}, R"(C:a\b\d)"},
      {{R"(C:\rootC:)", R"(..\other)"}, R"(C:\other)"},  // only a bare drive is drive-relative
      {{"ab:", "c"}, R"(ab:\c)"},
      {{R"(\:)", R"(..\?\C)"}, R"(\?\C)"},
      {{R"(\\.\)", "."}, R"(\\.\)"},
      {{R"(\\\)", "]"}, R"(\\\\])"},  // an unfinished share is a root: "]" is no share name
      {{R"(\\host\)", "x"}, R"(\\host\\x)"},
      {{R"(\\)", "."}, R"(\\)"},  // "." adds nothing, and no device prefix "\\."
      {{R"(\\)", R"(.\)", "a"}, R"(\\a)"},
      {{"", "", "a"}, "a"},
      {{"", ""}, ""},
      {{R"(\\host\share)", "foo"}, R"(\\host\share\foo)"},
      {{"//host/share", "foo/bar"}, R"(\\host\share\foo\bar)"},
      {{"\\", "a", "b"}, R"(\a\b)"},
      {{"\\", R"(\\a\b)", "c"}, R"(\a\b\c)"},
      {{R"(\\)", "a", "b"}, R"(\\a\b)"},
      {{R"(a:\b\c)", R"(x\..\y:\..\..\z)"}, R"(a:\b\z)"},
      {{"\\", R"(??\a)"}, R"(\.\??\a)"},
      {{R"(D:\Apps\Tool)", "share", "lumenstack-kicad", "M.json"}, R"(D:\Apps\Tool\share\lumenstack-kicad\M.json)"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto part : c.parts) shown.append("\"").append(part).append("\" ");
    const std::string got = joinParts(c.parts);
    EXPECT_EQ(got, c.want) << "join(" << shown << ")";
  }
}

TEST(WinPath, Rel) {
  const RelCase cases[] = {
      {"a/b", "a/b", "."},
      {"a/b/.", "a/b", "."},
      {"./a/b", "a/b", "."},
      {"ab/cd", "ab/cde", R"(..\cde)"},
      {"a/b", "a/b/c/d", R"(c\d)"},
      {"a/b", "a/b/../c", R"(..\c)"},
      {"a/b/c", "a/c/d", R"(..\..\c\d)"},
      {"a/b/c/d/", "a/b", R"(..\..)"},
      {".", "a/b", R"(a\b)"},
      {".", "..", ".."},
      {"/../../a/b", "/a/b/c/d", R"(c\d)"},
      {R"(C:\Projects)", R"(c:\projects\src)", "src"},
      {R"(C:\Projects)", R"(c:\projects)", "."},
      {R"(C:\Projects\a\..)", R"(c:\PROJECTS)", "."},
      {R"(C:\Pkg\Share)", R"(c:\pkg\bin\x.exe)", R"(..\bin\x.exe)"},
      {"C:a\\b\\c", "C:a/b/d", R"(..\d)"},
      {R"(\\host\share)", R"(\\host\share\file.txt)", "file.txt"},
      {R"(\\HOST\Share\a)", R"(\\host\share\a\b)", "b"},
      {"//host/share/a", R"(\\host\share\a\b)", "b"},  // volumes compare as cleaned
      {R"(\\host\share\)", R"(\\host\share)", "."},    // a bare share is its root, as target too
      {R"(\\host\share\a)", R"(\\host\share)", ".."},
      {R"(\\\\.)", R"(\\\)", "."},
      // The ".\" that keeps "c:" from reading as a drive is no element of its own.
      {R"(a\..\c:)", "x", R"(..\x)"},
      {".", R"(a\..\c:)", R"(.\c:)"},
      {"a", R"(a\b:c)", R"(.\b:c)"},
      {R"(w\x\..\..\y:z)", R"(:o\x)", R"(..\:o\x)"},
      // No relative path exists.
      {R"(C:\)", R"(D:\)", std::nullopt},
      {"C:", "D:", std::nullopt},
      {R"(C:\a)", R"(\\host\share\a)", std::nullopt},
      {R"(C:\a)", "a", std::nullopt},
      {"a", R"(\a)", std::nullopt},
      {"..", ".", std::nullopt},
      {"../..", "..", std::nullopt},
      // Real locations on a volume without a drive letter keep the volume's verbatim name.
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\pkg)",
       R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\pkg\share\icons)", R"(share\icons)"},
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\pkg)",
       R"(\\?\Volume{0B1C2D3E-0000-0000-0000-100000000000}\PKG)", "."},
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\pkg)",
       R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\other)", R"(..\other)"},
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\pkg)",
       R"(\\?\Volume{77777777-0000-0000-0000-100000000000}\pkg)", std::nullopt},
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\pkg)", R"(C:\pkg)", std::nullopt},
  };
  expectRel(&winpath::rel, cases);
}

// The form given to file calls: long paths work only in it, and only cleaned, since it skips the
// system's own normalisation.
TEST(WinPath, Verbatim) {
  const TextCase cases[] = {
      {R"(C:\a\b)", R"(\\?\C:\a\b)"},
      {"c:/a/./b/../c", R"(\\?\c:\a\c)"},
      {R"(C:\)", R"(\\?\C:\)"},
      {R"(\\host\share\a\..\b)", R"(\\?\UNC\host\share\b)"},
      {"//host/share/a", R"(\\?\UNC\host\share\a)"},
      {R"(\\host\share)", R"(\\?\UNC\host\share)"},
      {R"(\\.host\share\a)", R"(\\?\UNC\.host\share\a)"},
      {R"(\\?\C:\a\..\b)", R"(\\?\C:\a\..\b)"},
      {R"(\\?\UNC\host\share\a)", R"(\\?\UNC\host\share\a)"},
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\a)", R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\a)"},
      {R"(\??\C:\a)", R"(\??\C:\a)"},
      {R"(\\.\pipe\name)", R"(\\.\pipe\name)"},
      {R"(\\.\C:\a)", R"(\\.\C:\a)"},
      {R"(\\.\UNC\host\share\a)", R"(\\.\UNC\host\share\a)"},
      {R"(a\b)", R"(a\b)"},
      {R"(..\a)", R"(..\a)"},
      {R"(\a\b)", R"(\a\b)"},
      {"C:a", "C:a"},
      {"NUL", "NUL"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(winpath::verbatim(c.input), c.want) << "verbatim(" << c.input << ")";
  }
}

// Final paths come back in verbatim form; only a drive or a share has a usual form to return to, and a
// volume without a drive letter must stay absolute.
TEST(WinPath, FromVerbatim) {
  const TextCase cases[] = {
      {R"(\\?\C:\a\b)", R"(C:\a\b)"},
      {R"(\\?\C:\)", R"(C:\)"},
      {R"(\\?\z:\x)", R"(z:\x)"},
      {R"(\\?\UNC\host\share\a)", R"(\\host\share\a)"},
      {R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\a)", R"(\\?\Volume{0b1c2d3e-0000-0000-0000-100000000000}\a)"},
      {R"(\\?\GLOBALROOT\Device\HarddiskVolume3\a)", R"(\\?\GLOBALROOT\Device\HarddiskVolume3\a)"},
      {R"(\\?\CC:\a)", R"(\\?\CC:\a)"},
      {R"(C:\a)", R"(C:\a)"},
      {R"(\\host\share)", R"(\\host\share)"},
  };
  for (const TextCase& c : cases) {
    const std::string got = winpath::fromVerbatim(c.input);
    EXPECT_EQ(got, c.want) << "fromVerbatim(" << c.input << ")";
    EXPECT_TRUE(winpath::isAbs(got) == winpath::isAbs(c.input)) << "fromVerbatim(" << c.input << ") => " << got;
  }
}

TEST(WinPath, FromSlashAndSeparators) {
  EXPECT_EQ(winpath::fromSlash("C:/a\\b/"), R"(C:\a\b\)");
  EXPECT_TRUE(winpath::isSeparator('/'));
  EXPECT_TRUE(winpath::isSeparator('\\'));
  EXPECT_FALSE(winpath::isSeparator(':'));
}

TEST(PosixPath, CleanDirBase) {
  const struct {
    const char* input;
    const char* clean;
    const char* dir;
    const char* base;
  } cases[] = {
      {"", ".", ".", "."},
      {"/", "/", "/", "/"},
      {"/lumenstack-kicad.exe", "/lumenstack-kicad.exe", "/", "lumenstack-kicad.exe"},
      {"/opt//tool/./bin/../bin/l.exe", "/opt/tool/bin/l.exe", "/opt/tool/bin", "l.exe"},
      {"a\\b/c", "a\\b/c", "a\\b", "c"},
      {"../../x/", "../../x", "../../x", "x"},
      {"/../a", "/a", "/", "a"},
      {"C:/x", "C:/x", "C:", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posixpath::clean(c.input), c.clean) << "clean(" << c.input << ")";
    EXPECT_EQ(posixpath::dir(c.input), c.dir) << "dir(" << c.input << ")";
    EXPECT_EQ(posixpath::base(c.input), c.base) << "base(" << c.input << ")";
  }
}

TEST(PosixPath, JoinRelAndAbs) {
  EXPECT_EQ(posixpath::join({"/opt/tool", "share", "lumenstack-kicad"}), "/opt/tool/share/lumenstack-kicad");
  EXPECT_EQ(posixpath::join({"", "", "a", "", "b"}), "a/b");
  EXPECT_EQ(posixpath::join({"/", "//x"}), "/x");
  EXPECT_EQ(posixpath::join({"", ""}), "");
  EXPECT_TRUE(posixpath::isAbs("/a"));
  EXPECT_FALSE(posixpath::isAbs("C:\\a"));
  EXPECT_EQ(posixpath::volumeName("//host/share"), "");
  EXPECT_EQ(posixpath::fromSlash("a/b"), "a/b");

  const RelCase cases[] = {
      {"/Opt/Tool", "/opt/tool/share/x", "share/x"},
      {"/a/b/c", "/a/x", "../../x"},
      {"/a", "/a", "."},
      {"/a", "a", std::nullopt},
      {"..", "a", std::nullopt},
  };
  expectRel(&posixpath::rel, cases);
}

// Containment, in both flavours: equal or beneath after cleaning, letter case aside; never a path that
// climbs out, a sibling that shares a prefix, or another volume.
TEST(PathRules, IsWithin) {
  struct Case {
    bool (*isWithin)(std::string_view, std::string_view);
    const char* root;
    const char* path;
    bool want;
  };
  const Case cases[] = {
      {&winpath::isWithin, R"(C:\Install\Root)", R"(c:/install/ROOT/bin/../share)", true},
      {&winpath::isWithin, R"(C:\root)", R"(C:\root)", true},
      {&winpath::isWithin, R"(C:\root)", R"(C:\root\..cache)", true},
      {&winpath::isWithin, R"(C:\root)", R"(C:\root\..\other)", false},
      {&winpath::isWithin, R"(C:\root)", R"(C:\rootx)", false},
      {&winpath::isWithin, R"(C:\root)", R"(D:\root\x)", false},
      {&winpath::isWithin, R"(\\host\share)", R"(\\HOST\share\x)", true},
      {&winpath::isWithin, R"(\\host\share\a)", R"(\\host\other\a)", false},
      {&posixpath::isWithin, "/opt/root", "/opt/root/..cache/x", true},
      {&posixpath::isWithin, "/opt/root", "/OPT/Root/x", true},
      {&posixpath::isWithin, "/opt/root", "/opt/rootx", false},
      {&posixpath::isWithin, "/opt/root", "/opt/root/../x", false},
      {&posixpath::isWithin, "/opt/root", "opt/root/x", false},
      {&posixpath::isWithin, "../a", "../a/b", true},
      {&posixpath::isWithin, "..", "../../x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.isWithin(c.root, c.path), c.want) << "isWithin(" << c.root << ", " << c.path << ")";
  }
}

}  // namespace
}  // namespace lumenstack
