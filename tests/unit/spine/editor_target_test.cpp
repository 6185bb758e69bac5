/*
 * Pins down how the launcher picks and prepares the editor from its design arguments.
 * designExtension takes the text after the last dot that has no path separator after it.
 * chooseEditorTarget prefers the explicit option, then LUMENSTACK_KICAD_EDITOR_TARGET, then the
 * kind of the first argument with a design extension, falling back to pcbnew and accepting only
 * the two exact lower-case names. normalizeEditorArguments makes each design argument absolute
 * against the current directory and swaps a lone project file for its companion schematic or board
 * of the chosen kind, failing when that companion is not a regular file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launch/editor_target.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "lumenstack/text.h"
#include "show_list.h"
#include "test_directory.h"
#include "test_environment.h"

namespace lumenstack {
namespace {

using testing::CurrentDirectory;
using testing::setTestEnvironment;
using testing::show;
using testing::TestDirectory;
using testing::unsetTestEnvironment;
using Files = std::vector<std::string>;

// Shared start of the missing-companion error; the target kind and the full companion path follow
// it, as the expected texts below show.
constexpr const char* missingCompanion = "requested project is missing its ";

// Clears the target variable before and after each test, so a value set by one case cannot reach
// another test.
class EditorTarget : public ::testing::Test {
 protected:
  void SetUp() override { unsetTestEnvironment("LUMENSTACK_KICAD_EDITOR_TARGET"); }
  void TearDown() override { unsetTestEnvironment("LUMENSTACK_KICAD_EDITOR_TARGET"); }
};

TEST(DesignExtension, LastDotWithoutASeparatorAfterIt) {
  const struct {
    const char* argument;
    const char* want;
  } cases[] = {
      {"amp.kicad_pro", ".kicad_pro"},     {"a\\Amp.KICAD_SCH", ".KICAD_SCH"}, {"x.tar.gz", ".gz"},
      {R"(C:\my.designs\amp)", ""},        {"my.designs/amp", ""},              {"amp", ""},
      {"amp.", "."},                       {".kicad_pcb", ".kicad_pcb"},        {"dir.kicad_sch/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(designExtension(c.argument), c.want) << "designExtension(" << c.argument << ")";
  }
}

// Extensions are matched without regard to case, and arguments without a design extension are
// skipped. The target names themselves must match exactly: upper case, a trailing space or the
// name kicad all fail, whether they come from the option or from the variable.
TEST_F(EditorTarget, ChosenFromOptionVariableOrFirstDesignFile) {
  const struct {
    const char* option;
    const char* variable;  // nullptr: unset
    Files files;
    const char* want;  // nullptr: the invalid-target error
  } cases[] = {
      {"", nullptr, {}, "pcbnew"},
      {"", nullptr, {"notes.txt", "Amp.KICAD_SCH"}, "eeschema"},
      {"", nullptr, {"a.kicad_pcb", "b.kicad_sch"}, "pcbnew"},
      {"", nullptr, {"b.kicad_sch", "a.kicad_pcb"}, "eeschema"},
      {"", nullptr, {"Board.KiCad_Pcb"}, "pcbnew"},
      {"", nullptr, {R"(C:\my.designs\amp)", "my.kicad_sch/readme"}, "pcbnew"},
      {"", nullptr, {"my.designs/amp.kicad_sch"}, "eeschema"},
      {"eeschema", nullptr, {"board.kicad_pcb"}, "eeschema"},
      {"pcbnew", "eeschema", {"sheet.kicad_sch"}, "pcbnew"},
      {"pcbnew", "bogus", {}, "pcbnew"},  // the variable is not consulted
      {"", "eeschema", {"board.kicad_pcb"}, "eeschema"},
      {"", "", {"sheet.kicad_sch"}, "eeschema"},  // empty variable: as if unset
      {"kicad", nullptr, {}, nullptr},
      {"PCBNEW", nullptr, {"board.kicad_pcb"}, nullptr},
      {"pcbnew ", nullptr, {}, nullptr},
      {"", "Eeschema", {"sheet.kicad_sch"}, nullptr},
      {"", "kicad", {}, nullptr},
  };
  // Each row sets or clears the variable itself, because the fixture clears it only around the
  // whole test, not between rows.
  for (const auto& c : cases) {
    if (c.variable) {
      setTestEnvironment("LUMENSTACK_KICAD_EDITOR_TARGET", c.variable);
    } else {
      unsetTestEnvironment("LUMENSTACK_KICAD_EDITOR_TARGET");
    }
    const std::string shown = "option " + quoted(c.option) + ", variable " +
                              (c.variable ? quoted(c.variable) : "unset") + ", files " + show(c.files);
    const Result<std::string> got = chooseEditorTarget(c.option, c.files);
    if (c.want) {
      // value_or folds an unexpected error into the compared string, so a failing row prints the
      // error message rather than stopping the loop.
      EXPECT_EQ(got.value_or("error: " + (got ? "" : got.error().message())), c.want) << shown;
    } else {
      // The streamed *got is evaluated only when the assertion fails, that is only when got holds
      // a value, so it prints the target that was wrongly accepted.
      ASSERT_FALSE(got.has_value()) << shown << ": got " << *got;
      EXPECT_EQ(got.error().message(), "editor target must be eeschema or pcbnew") << shown;
    }
  }
}

// A project argument is decided by what exists beside it. Anything at the same base name with
// .kicad_sch, even a directory, selects eeschema; otherwise pcbnew is chosen, whether or not a
// board file exists.
TEST_F(EditorTarget, ProjectSelectsEeschemaWhenAnythingIsAtTheSchematicPath) {
  TestDirectory dir;
  dir.createFile("with-sch/amp.kicad_pro");
  dir.createFile("with-sch/amp.kicad_sch");
  dir.createFile("with-pcb/amp.kicad_pro");
  dir.createFile("with-pcb/amp.kicad_pcb");
  dir.createFile("neither/amp.kicad_pro");
  dir.createDirectory("sch-dir/amp.kicad_sch");
  dir.createFile("case/Amp.kicad_sch");
  // The dot in the folder name must not be taken for the project's extension when the schematic
  // path is built.
  dir.createFile("my.designs/amp.kicad_sch");
  const struct {
    std::string project;
    const char* want;
  } cases[] = {
      {dir.entry("with-sch/amp.kicad_pro"), "eeschema"},
      {dir.entry("with-pcb/amp.kicad_pro"), "pcbnew"},
      {dir.entry("neither/amp.kicad_pro"), "pcbnew"},
      {dir.entry("sch-dir/amp.kicad_pro"), "eeschema"},
      // The base name keeps its own case; the schematic extension is lower case.
      {dir.entry("case/Amp.KICAD_PRO"), "eeschema"},
      {dir.entry("my.designs/amp.kicad_pro"), "eeschema"},
  };
  for (const auto& c : cases) {
    const Result<std::string> got = chooseEditorTarget("", {c.project});
    EXPECT_EQ(got.value_or("error"), c.want) << c.project;
  }
  // Relative to the current directory, and only the first design argument is looked at.
  const CurrentDirectory inside(dir.entry("with-sch"));
  EXPECT_EQ(chooseEditorTarget("", {"notes.txt", "amp.kicad_pro"}).value_or("error"), "eeschema");
  // b.kicad_pcb is the first design argument, so the project after it is never examined, even
  // though its schematic exists in this directory.
  EXPECT_EQ(chooseEditorTarget("", {"b.kicad_pcb", "amp.kicad_pro"}).value_or("error"), "pcbnew");
}

// The editor runs in the package's folder, so every relative design argument is made absolute against
// the current directory; the rest passes as typed. Nothing here needs to exist.
TEST(NormalizeEditorArguments, RelativeDesignArgumentsBecomeAbsoluteOthersPassAsTyped) {
  TestDirectory dir;
  dir.createDirectory("designs");
  const CurrentDirectory inside(dir.entry("designs"));
  // An absolute path with a ./ segment, to show that absolute design arguments keep their typed
  // form and are not cleaned.
  const std::string absoluteAsTyped = dir.path() + "/x/./a.kicad_pcb";
  // The current directory is the designs subfolder, so ../Sheet.KICAD_SCH resolves to the top of
  // the test directory.
  const auto in = [&](std::string_view relative) { return dir.entry(relative); };
  // Only project files are swapped for a companion. A board passed with the eeschema target stays
  // a board, and an argument without a design extension, such as C:\my.designs\amp, passes
  // untouched.
  const struct {
    const char* target;
    Files files;
    Files want;
    // In these rows requestedDesignPath is filled only when the single argument is a design file;
    // with no arguments, several arguments, or a non-design argument it stays empty.
    std::string requested;
  } cases[] = {
      {"pcbnew", {}, {}, ""},
      {"pcbnew", {"board.kicad_pcb"}, {in("designs/board.kicad_pcb")}, in("designs/board.kicad_pcb")},
      {"pcbnew", {"../Sheet.KICAD_SCH"}, {in("Sheet.KICAD_SCH")}, in("Sheet.KICAD_SCH")},
      {"eeschema", {"sub/../Board.KiCad_Pcb"}, {in("designs/Board.KiCad_Pcb")}, in("designs/Board.KiCad_Pcb")},
      {"pcbnew", {absoluteAsTyped}, {absoluteAsTyped}, absoluteAsTyped},
      {"pcbnew", {"notes.txt"}, {"notes.txt"}, ""},
      {"pcbnew", {R"(C:\my.designs\amp)"}, {R"(C:\my.designs\amp)"}, ""},
      {"pcbnew",
       {"a.kicad_pcb", "notes.txt", "b.kicad_sch", absoluteAsTyped},
       {in("designs/a.kicad_pcb"), "notes.txt", in("designs/b.kicad_sch"), absoluteAsTyped},
       ""},
      // The same project twice: two arguments, no companion looked for, both absolute.
      {"pcbnew",
       {"missing.kicad_pro", "missing.kicad_pro"},
       {in("designs/missing.kicad_pro"), in("designs/missing.kicad_pro")},
       ""},
  };
  for (const auto& c : cases) {
    const Result<normalizedEditorArguments> got = normalizeEditorArguments(c.target, c.files);
    // ASSERT here because reading got-> after a failed normalization is not valid.
    ASSERT_TRUE(got.has_value()) << show(c.files) << ": " << got.error().message();
    EXPECT_EQ(got->editorArguments, c.want) << show(c.files) << ": got " << show(got->editorArguments);
    EXPECT_EQ(got->requestedDesignPath, c.requested) << show(c.files);
  }
}

// A name rooted without a drive is not absolute on Windows: it takes the current directory's drive.
TEST(NormalizeEditorArguments, RootedDesignTakesTheCurrentDrive) {
  // On POSIX a leading separator already makes a path absolute, so there is no drive to take.
  if (hostpath::separator != '\\') GTEST_SKIP() << "only Windows paths have drives";
  TestDirectory dir;
  const CurrentDirectory inside(dir.path());
  // volumeName gives the drive part of the test directory. The rooted argument is joined to it and
  // cleaned of its . segment.
  const std::string want = std::string(winpath::volumeName(dir.path())) + "\\boards\\amp.kicad_pcb";
  const Result<normalizedEditorArguments> got = normalizeEditorArguments("pcbnew", {R"(\boards\.\amp.kicad_pcb)"});
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(got->editorArguments, Files{want}) << show(got->editorArguments);
  EXPECT_EQ(got->requestedDesignPath, want);
}

// The resolution's own error, unchanged: natively a current directory that is gone cannot be named.
TEST(NormalizeEditorArguments, ResolutionErrorIsReturnedUnchanged) {
  TestDirectory dir;
  dir.createDirectory("gone");
  const CurrentDirectory inside(dir.entry("gone"));
  std::error_code removed;
  // Removes the current directory from under the process; the error_code overload keeps a refusal
  // from throwing.
  std::filesystem::remove(testing::fromUtf8(dir.entry("gone")), removed);
  // absolutePath's own result is the reference: the test runs only where resolution fails, and
  // then expects the same message back.
  const Result<std::string> resolved = absolutePath("a.kicad_pcb");
  if (resolved) GTEST_SKIP() << "the current directory can still be resolved here (Windows keeps it from removal)";
  // The second list shows the error still comes when the first argument is not a design file, once
  // a later design argument needs resolving.
  for (const Files& files : {Files{"a.kicad_pcb"}, Files{"notes.txt", "b.KICAD_SCH"}}) {
    const Result<normalizedEditorArguments> got = normalizeEditorArguments("pcbnew", files);
    ASSERT_FALSE(got.has_value()) << show(files) << ": got " << show(got->editorArguments);
    EXPECT_EQ(got.error().message(), resolved.error().message()) << show(files);
  }
}

// A single project is replaced by the companion design file of the target's kind, and that path
// becomes both the only editor argument and the requested path. A missing companion, or a
// directory in its place, gives the missingCompanion message with the full companion path.
TEST(NormalizeEditorArguments, OneProjectOpensItsDesignFileOfTheEditorsKind) {
  TestDirectory dir;
  dir.createFile("both/amp.kicad_pro");
  dir.createFile("both/amp.kicad_sch");
  dir.createFile("both/amp.kicad_pcb");
  dir.createFile("pcb/amp.kicad_pro");
  dir.createFile("pcb/amp.kicad_pcb");
  dir.createFile("neither/amp.kicad_pro");
  dir.createDirectory("sch-dir/amp.kicad_sch");
  // Dots in the folder names, including a version-like folder, check that only the final extension
  // is swapped. The project is typed in upper case while the board on disk is lower case.
  dir.createFile("my.designs/v1.2/Amp.kicad_pcb");
  // Non-ASCII folder and file names in UTF-8 check that such paths pass through resolution and the
  // existence check unchanged.
  dir.createFile("Meine Entw\xC3\xBCrfe/Verst\xC3\xA4rker.kicad_sch");
  const struct {
    const char* target;
    std::string project;
    std::string want;  // the design file, or the error text
    bool fails;
  } cases[] = {
      {"eeschema", dir.entry("both/amp.kicad_pro"), dir.entry("both/amp.kicad_sch"), false},
      {"pcbnew", dir.entry("both/amp.kicad_pro"), dir.entry("both/amp.kicad_pcb"), false},
      {"pcbnew", dir.entry("pcb/amp.kicad_pro"), dir.entry("pcb/amp.kicad_pcb"), false},
      {"pcbnew", dir.entry("my.designs/v1.2/Amp.KICAD_PRO"), dir.entry("my.designs/v1.2/Amp.kicad_pcb"), false},
      {"eeschema", dir.entry("Meine Entw\xC3\xBCrfe/Verst\xC3\xA4rker.kicad_pro"),
       dir.entry("Meine Entw\xC3\xBCrfe/Verst\xC3\xA4rker.kicad_sch"), false},
      // Cleaned after the full-path resolution.
      {"eeschema", dir.entry("neither/../both/./amp.kicad_pro"), dir.entry("both/amp.kicad_sch"), false},
      {"eeschema", dir.entry("pcb/amp.kicad_pro"),
       missingCompanion + std::string("eeschema companion: ") + dir.entry("pcb/amp.kicad_sch"), true},
      {"pcbnew", dir.entry("neither/amp.kicad_pro"),
       missingCompanion + std::string("pcbnew companion: ") + dir.entry("neither/amp.kicad_pcb"), true},
      // A directory is not a design file.
      {"eeschema", dir.entry("sch-dir/amp.kicad_pro"),
       missingCompanion + std::string("eeschema companion: ") + dir.entry("sch-dir/amp.kicad_sch"), true},
  };
  for (const auto& c : cases) {
    const Result<normalizedEditorArguments> got = normalizeEditorArguments(c.target, {c.project});
    if (c.fails) {
      ASSERT_FALSE(got.has_value()) << c.project << ": got " << show(got->editorArguments);
      EXPECT_EQ(got.error().message(), c.want) << c.project;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.project << ": " << got.error().message();
    EXPECT_EQ(got->editorArguments, Files{c.want}) << c.project << ": got " << show(got->editorArguments);
    EXPECT_EQ(got->requestedDesignPath, c.want) << c.project;
  }
}

// Relative projects are resolved first, so both the companion check and the error text use the
// absolute, cleaned path.
TEST(NormalizeEditorArguments, RelativeProjectIsResolvedAgainstTheCurrentDirectory) {
  TestDirectory dir;
  dir.createFile("sub/amp.kicad_sch");
  const CurrentDirectory inside(dir.entry("sub"));
  const Result<normalizedEditorArguments> got = normalizeEditorArguments("eeschema", {"amp.kicad_pro"});
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(got->editorArguments, Files{dir.entry("sub/amp.kicad_sch")}) << show(got->editorArguments);
  EXPECT_EQ(got->requestedDesignPath, dir.entry("sub/amp.kicad_sch"));

  // From inside sub, ../sub/./amp.kicad_pro names the same project. The reported companion path is
  // cleaned, and it is missing because only the schematic was created.
  const Result<normalizedEditorArguments> missing = normalizeEditorArguments("pcbnew", {"../sub/./amp.kicad_pro"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(),
            missingCompanion + std::string("pcbnew companion: ") + dir.entry("sub/amp.kicad_pcb"));
}

}  // namespace
}  // namespace lumenstack
