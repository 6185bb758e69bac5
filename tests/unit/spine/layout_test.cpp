/*
 * Tests how the launcher locates its installed files. deriveLayout takes the launcher path, the
 * editor target and a pair of path functions. It puts bin at the launcher's folder and prefix one
 * level up, or at the root, and places each tool, script and the package manifest at fixed names
 * beneath them, naming the editor after the target. discoverLayout first chooses the target and
 * derives with the host rules. Then, only when LUMENSTACK_LAUNCH_TEST_MODE is exactly 1, each
 * non-empty override variable replaces its own field verbatim.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout.h"
#include "lumenstack/path.h"
#include "lumenstack/text.h"
#include "test_environment.h"

namespace lumenstack {
namespace {

using testing::setTestEnvironment;
using testing::unsetTestEnvironment;

// The dir and join functions fix the path syntax, so Windows and POSIX layouts can both be checked
// on any build host.
const LayoutPathRules windowsRules{&winpath::dir, &winpath::join};
const LayoutPathRules posixRules{&posixpath::dir, &posixpath::join};

// Every field with its name, so a mismatch names the field.
std::vector<std::pair<const char*, std::string>> fieldsOf(const installLayout& l) {
  // Both calls to fieldsOf build the same list, so entry i of one pairs with entry i of the other
  // in expectLayout.
  return {{"prefix", l.prefix},   {"bin", l.bin},       {"lib", l.lib},
          {"editorTarget", l.editorTarget}, {"launcher", l.launcher}, {"bridge", l.bridge},
          {"editor", l.editor},   {"cli", l.cli},       {"python", l.python},
          {"sidecar", l.sidecar}, {"diagnostic", l.diagnostic}, {"packageManifest", l.packageManifest}};
}

void expectLayout(const installLayout& got, const installLayout& want, const std::string& context) {
  const auto gotFields = fieldsOf(got);
  const auto wantFields = fieldsOf(want);
  // Compares field by field rather than whole structs, so each mismatch is its own failure with
  // the field's name.
  for (std::size_t i = 0; i < gotFields.size(); ++i) {
    EXPECT_EQ(gotFields[i].second, wantFields[i].second) << context << ": field " << gotFields[i].first;
  }
}

TEST(DeriveLayout, WindowsInstallations) {
  const struct {
    const char* launcher;
    const char* target;
    // The values are listed in the order prefix, bin, lib, editorTarget, launcher, then the
    // bridge, editor, cli, python, sidecar, diagnostic and package manifest paths.
    installLayout want;
  } cases[] = {
      {R"(D:\Apps\Tool\bin\lumenstack-kicad.exe)", "pcbnew",
       {R"(D:\Apps\Tool)", R"(D:\Apps\Tool\bin)", R"(D:\Apps\Tool\lib)", "pcbnew",
        R"(D:\Apps\Tool\bin\lumenstack-kicad.exe)", R"(D:\Apps\Tool\bin\lumenstack-kicad-native-bridge.exe)",
        R"(D:\Apps\Tool\bin\pcbnew.exe)", R"(D:\Apps\Tool\bin\kicad-cli.exe)", R"(D:\Apps\Tool\bin\python.exe)",
        R"(D:\Apps\Tool\bin\lumenstack-kicad-native-service.py)",
        R"(D:\Apps\Tool\bin\lumenstack-native-runtime-diagnostics.py)",
        R"(D:\Apps\Tool\share\lumenstack-kicad\LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json)"}},
      // A launcher in a drive root: bin and prefix are both the root with its separator.
      {R"(E:\lumenstack-kicad.exe)", "eeschema",
       {R"(E:\)", R"(E:\)", R"(E:\lib)", "eeschema", R"(E:\lumenstack-kicad.exe)",
        R"(E:\lumenstack-kicad-native-bridge.exe)", R"(E:\eeschema.exe)", R"(E:\kicad-cli.exe)",
        R"(E:\python.exe)", R"(E:\lumenstack-kicad-native-service.py)",
        R"(E:\lumenstack-native-runtime-diagnostics.py)",
        R"(E:\share\lumenstack-kicad\LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json)"}},
      // One level below the root: the root is the install root.
      {R"(C:\bin\l.exe)", "pcbnew",
       {R"(C:\)", R"(C:\bin)", R"(C:\lib)", "pcbnew", R"(C:\bin\l.exe)",
        R"(C:\bin\lumenstack-kicad-native-bridge.exe)", R"(C:\bin\pcbnew.exe)", R"(C:\bin\kicad-cli.exe)",
        R"(C:\bin\python.exe)", R"(C:\bin\lumenstack-kicad-native-service.py)",
        R"(C:\bin\lumenstack-native-runtime-diagnostics.py)",
        R"(C:\share\lumenstack-kicad\LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json)"}},
      // Mixed separators, "." and "..": derived paths are cleaned, the launcher's own path is not.
      {"C:/Program Files//Lumen Stack/./x/../Programme/Lumenstack-KiCad.EXE", "pcbnew",
       {R"(C:\Program Files\Lumen Stack)", R"(C:\Program Files\Lumen Stack\Programme)",
        R"(C:\Program Files\Lumen Stack\lib)", "pcbnew",
        "C:/Program Files//Lumen Stack/./x/../Programme/Lumenstack-KiCad.EXE",
        R"(C:\Program Files\Lumen Stack\Programme\lumenstack-kicad-native-bridge.exe)",
        R"(C:\Program Files\Lumen Stack\Programme\pcbnew.exe)",
        R"(C:\Program Files\Lumen Stack\Programme\kicad-cli.exe)",
        R"(C:\Program Files\Lumen Stack\Programme\python.exe)",
        R"(C:\Program Files\Lumen Stack\Programme\lumenstack-kicad-native-service.py)",
        R"(C:\Program Files\Lumen Stack\Programme\lumenstack-native-runtime-diagnostics.py)",
        R"(C:\Program Files\Lumen Stack\share\lumenstack-kicad\LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json)"}},
      // A deep tree on a UNC share, with a non-ASCII folder name.
      {"\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\lumenstack-kicad.exe", "eeschema",
       {"\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10", "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\lib", "eeschema",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\lumenstack-kicad.exe",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\lumenstack-kicad-native-bridge.exe",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\eeschema.exe",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\kicad-cli.exe",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\python.exe",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\lumenstack-kicad-native-service.py",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\bin\\lumenstack-native-runtime-diagnostics.py",
        "\\\\srv\\tools\\J\xC3\xBCrgen\\kicad 10\\share\\lumenstack-kicad\\LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json"}},
  };
  for (const auto& c : cases) {
    // The launcher path doubles as the failure context, naming the row that went wrong.
    expectLayout(deriveLayout(c.launcher, c.target, windowsRules), c.want, c.launcher);
  }
}

TEST(DeriveLayout, PosixInstallations) {
  // With the POSIX rules the file names are the same as in the Windows rows; only the separator
  // differs.
  const installLayout deep = deriveLayout("/opt/lumenstack/bin/lumenstack-kicad.exe", "pcbnew", posixRules);
  expectLayout(deep,
               {"/opt/lumenstack", "/opt/lumenstack/bin", "/opt/lumenstack/lib", "pcbnew",
                "/opt/lumenstack/bin/lumenstack-kicad.exe", "/opt/lumenstack/bin/lumenstack-kicad-native-bridge.exe",
                "/opt/lumenstack/bin/pcbnew.exe", "/opt/lumenstack/bin/kicad-cli.exe",
                "/opt/lumenstack/bin/python.exe", "/opt/lumenstack/bin/lumenstack-kicad-native-service.py",
                "/opt/lumenstack/bin/lumenstack-native-runtime-diagnostics.py",
                "/opt/lumenstack/share/lumenstack-kicad/LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json"},
               "deep tree");
  // A launcher at / gives / for both bin and prefix, and lib is joined under the root without a
  // doubled slash.
  const installLayout root = deriveLayout("/lumenstack-kicad.exe", "eeschema", posixRules);
  EXPECT_EQ(root.bin, "/");
  EXPECT_EQ(root.prefix, "/");
  EXPECT_EQ(root.lib, "/lib");
  EXPECT_EQ(root.editor, "/eeschema.exe");
}

// Each override variable and the one field it replaces.
const struct {
  const char* variable;
  // A pointer to member lets one loop set and check any field through want.*field.
  std::string installLayout::*field;
} overrides[] = {
    {"LUMENSTACK_INSTALL_PREFIX", &installLayout::prefix},
    {"LUMENSTACK_PACKAGE_BIN", &installLayout::bin},
    {"LUMENSTACK_PACKAGE_LIB", &installLayout::lib},
    {"LUMENSTACK_WINDOWS_LAUNCHER", &installLayout::launcher},
    {"LUMENSTACK_NATIVE_BRIDGE", &installLayout::bridge},
    {"LUMENSTACK_KICAD_EDITOR", &installLayout::editor},
    {"LUMENSTACK_KICAD_CLI", &installLayout::cli},
    {"LUMENSTACK_PYTHON", &installLayout::python},
    {"LUMENSTACK_NATIVE_SIDECAR", &installLayout::sidecar},
    {"LUMENSTACK_NATIVE_RUNTIME_DIAGNOSTIC", &installLayout::diagnostic},
    {"LUMENSTACK_WINDOWS_PACKAGE_MANIFEST", &installLayout::packageManifest},
};

// Discovery reads the process environment: every variable it knows starts unset.
class DiscoverLayout : public ::testing::Test {
 protected:
  // Cleared in both SetUp and TearDown, so variables from the outer environment cannot steer a
  // test and a failing test leaves none behind.
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const auto& o : overrides) unsetTestEnvironment(o.variable);
    unsetTestEnvironment("LUMENSTACK_LAUNCH_TEST_MODE");
    unsetTestEnvironment("LUMENSTACK_KICAD_EDITOR_TARGET");
  }

  // A launcher path in the host's own form; discovery derives with the host rules.
  const std::string launcher = hostpath::join({hostpath::separator == '\\' ? "C:\\" : "/", "pkg", "bin", "l.exe"});
  // With no option and no files the target falls back to pcbnew, so this is what discover returns
  // when no overrides apply.
  const installLayout derived = deriveLayout(launcher, "pcbnew", {&hostpath::dir, &hostpath::join});

  installLayout discover() {
    // Failure is reported but a default layout is still returned, so callers can go on comparing
    // fields.
    const Result<installLayout> got = discoverLayout(launcher, "", {});
    EXPECT_TRUE(got.has_value()) << got.error().message();
    return got.value_or(installLayout{});
  }
};

// Only the single character 1 turns the mode on. An empty value, other truthy words, padding and
// leading zeros all leave it off.
TEST_F(DiscoverLayout, OnlyTheExactValueOneTurnsTheTestModeOn) {
  const struct {
    const char* value;  // nullptr: unset
    bool testMode;
  } cases[] = {{nullptr, false}, {"", false}, {"true", false}, {"01", false},
               {"1 ", false},    {" 1", false}, {"2", false},  {"1", true}};
  for (const auto& c : cases) {
    const std::string shown = c.value ? quoted(c.value) : "unset";
    if (c.value) {
      setTestEnvironment("LUMENSTACK_LAUNCH_TEST_MODE", c.value);
    } else {
      unsetTestEnvironment("LUMENSTACK_LAUNCH_TEST_MODE");
    }
    // The override is set on every row, so cli equals override-cli.exe exactly when test mode is
    // on; otherwise the derived path is kept.
    setTestEnvironment("LUMENSTACK_KICAD_CLI", "override-cli.exe");
    EXPECT_EQ(isTestMode(), c.testMode) << "test mode " << shown;
    EXPECT_EQ(discover().cli, c.testMode ? "override-cli.exe" : derived.cli) << "test mode " << shown;
  }
}

TEST_F(DiscoverLayout, WithoutOverridesTheDerivedLayout) {
  setTestEnvironment("LUMENSTACK_LAUNCH_TEST_MODE", "1");
  expectLayout(discover(), derived, "test mode, no overrides");
}

TEST_F(DiscoverLayout, EachOverrideReplacesOnlyItsOwnFieldUnchanged) {
  setTestEnvironment("LUMENSTACK_LAUNCH_TEST_MODE", "1");
  // Relative, uncleaned and non-ASCII: stored exactly as given.
  const std::string value = "fixtures/./x\\..\\Verst\xC3\xA4rker";
  for (const auto& c : overrides) {
    setTestEnvironment(c.variable, value);
    installLayout want = derived;
    // want differs from derived only in the one field this variable names.
    want.*c.field = value;
    expectLayout(discover(), want, c.variable);
    setTestEnvironment(c.variable, "");  // empty: the derived path again
    expectLayout(discover(), derived, std::string(c.variable) + " empty");
    // Unset before the next variable, so each row sees only its own override.
    unsetTestEnvironment(c.variable);
  }
}

TEST_F(DiscoverLayout, InvalidEditorTargetFailsBeforeAnyLayout) {
  setTestEnvironment("LUMENSTACK_LAUNCH_TEST_MODE", "1");
  // The explicit option comes before the board file, so the invalid kicad option fails even though
  // the file alone would have chosen pcbnew.
  const Result<installLayout> got = discoverLayout(launcher, "kicad", {"board.kicad_pcb"});
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message(), "editor target must be eeschema or pcbnew");
}

TEST_F(DiscoverLayout, TheEditorFollowsTheChosenTarget) {
  // No test mode is set here. The target comes from the first design argument, Amp.KICAD_SCH, and
  // the result must match the eeschema derivation field by field.
  const Result<installLayout> got = discoverLayout(launcher, "", {"notes.txt", "Amp.KICAD_SCH"});
  ASSERT_TRUE(got.has_value()) << got.error().message();
  expectLayout(*got, deriveLayout(launcher, "eeschema", {&hostpath::dir, &hostpath::join}), "eeschema");
}

}  // namespace
}  // namespace lumenstack
