/*
 * Checks composeRuntimeEnvironment, which builds the runtime's environment from the inherited
 * list, the install layout and the per-user folders, and perUserDirectories, which derives those
 * folders from the roaming and local roots. Provider credentials are stripped in both modes.
 * Outside the test mode the service settings are also stripped and the agent profile is forced.
 * Fixed runtime settings are set, the package folders are put at the front of PATH, and each
 * inherited entry of a setting is replaced where it stands. entriesNamed and position read the
 * result back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "launch/runtime_environment.h"
#include "lumenstack/upper_case.h"
#include "lumenstack/path.h"

namespace lumenstack {
namespace {

// The prefix is chosen by the host's separator, so the joined bin and lib paths are well formed on
// both Windows and POSIX builds.
installLayout sampleLayout() {
  installLayout layout;
  layout.prefix = hostpath::separator == '\\' ? "C:\\pkg" : "/pkg";
  layout.bin = hostpath::join({layout.prefix, "bin"});
  layout.lib = hostpath::join({layout.prefix, "lib"});
  return layout;
}

// The roots are plain relative names and no design is requested, so only a test that sets
// requestedDesignPath sees that variable.
runtimeInputs sampleInputs(EnvironmentList inherited, bool testMode) {
  return {.inherited = std::move(inherited),
          .testMode = testMode,
          .directories = perUserDirectories("appdata", "localappdata"),
          .requestedDesignPath = ""};
}

// The entries with exactly this name, in order.
std::vector<std::string> entriesNamed(const EnvironmentList& list, std::string_view name) {
  std::vector<std::string> found;
  for (const std::string& entry : list) {
    // Compares the text before the first '=' exactly, in this letter case. For an entry with no
    // '=', find gives npos and the name is the whole entry; std::min then clamps the value's
    // start, so a bare "PATH" yields "" rather than throwing.
    if (entry.substr(0, entry.find('=')) == name) found.push_back(entry.substr(std::min(entry.size(), name.size() + 1)));
  }
  return found;
}

// Returns the index of the first entry starting with entryStart, or -1 if none does; callers pass
// NAME= to find one exact name in one letter case.
std::ptrdiff_t position(const EnvironmentList& list, std::string_view entryStart) {
  const auto it = std::ranges::find_if(list, [&](const std::string& e) { return e.starts_with(entryStart); });
  return it == list.end() ? -1 : it - list.begin();
}

// One entry per service setting, one of them in lower case. Outside the test mode each must be
// absent from the result; in the test mode each must pass through unchanged.
const EnvironmentList serviceSettings = {
    "LUMENSTACK_NATIVE_SERVER_URL=http://test",        "LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE=m",
    "LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET=s",         "lumenstack_native_host_service_tcp=tcp://x",
    "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE=t",         "LUMENSTACK_NATIVE_REVIEWER_TOKEN_FILE=r",
    "LUMENSTACK_NATIVE_PROXY_SIGNING_SECRET_FILE=p",   "LUMENSTACK_PROXY_SIGNING_SECRET_FILE=q",
    "LUMENSTACK_OPERATOR_TOKEN=o",                     "LUMENSTACK_NATIVE_OPERATOR_TOKEN=n",
    "LUMENSTACK_NATIVE_PROXY_ACTOR_ID=a",              "LUMENSTACK_NATIVE_PROXY_TENANT_ID=b",
    "LUMENSTACK_NATIVE_PROXY_ROLE=c",
};

TEST(ComposeRuntimeEnvironment, ScrubsServiceSettingsOnlyOutsideTheTestMode) {
  EnvironmentList inherited = serviceSettings;
  inherited.push_back("OPENAI_API_KEY=sk");
  inherited.push_back("Codex_Home=/h");
  for (const bool testMode : {false, true}) {
    const EnvironmentList got = composeRuntimeEnvironment(sampleInputs(inherited, testMode), sampleLayout());
    for (const std::string& setting : serviceSettings) {
      const bool present = std::ranges::find(got, setting) != got.end();
      EXPECT_EQ(present, testMode) << setting << " in test mode " << testMode;
    }
    // Credentials go in both modes, whatever the test mode.
    EXPECT_EQ(position(got, "OPENAI_API_KEY="), -1) << "test mode " << testMode;
    EXPECT_EQ(position(got, "Codex_Home="), -1) << "test mode " << testMode;
  }
}

// Production always gets the fixed profile, even when none is inherited. The test mode passes an
// inherited value through and adds none when there is none.
TEST(ComposeRuntimeEnvironment, AgentProfileIsForcedInProductionAndPassedThroughInTestMode) {
  const struct {
    bool testMode;
    EnvironmentList inherited;
    std::vector<std::string> want;
  } cases[] = {
      {false, {"LUMENSTACK_AGENT_PROFILE=mine"}, {"codex-terra-runtime"}},
      {false, {}, {"codex-terra-runtime"}},
      {true, {"LUMENSTACK_AGENT_PROFILE=mine"}, {"mine"}},
      {true, {}, {}},
  };
  for (const auto& c : cases) {
    const EnvironmentList got = composeRuntimeEnvironment(sampleInputs(c.inherited, c.testMode), sampleLayout());
    EXPECT_EQ(entriesNamed(got, "LUMENSTACK_AGENT_PROFILE"), c.want) << "test mode " << c.testMode;
  }
}

TEST(ComposeRuntimeEnvironment, RuntimeSettings) {
  const installLayout layout = sampleLayout();
  // Path and kicad_config_home are inherited in other letter cases, so the result shows the
  // settings taking over their slots and their spelling.
  const runtimeInputs inputs = sampleInputs({"A=1", "Path=old;path", "kicad_config_home=old", "B=2"}, false);
  const EnvironmentList got = composeRuntimeEnvironment(inputs, layout);

  const runtimeDirectories dirs = perUserDirectories("appdata", "localappdata");
  const struct {
    std::string name, want;
  } settings[] = {
      {"PYTHONDONTWRITEBYTECODE", "1"},
      {"LUMENSTACK_PRODUCT_NAME", "Lumenstack \xE2\x80\x94 powered by KiCad 10.0.5"},
      {"LUMENSTACK_KICAD_VERSION", "10.0.5"},
      {"LUMENSTACK_NATIVE_HOST_MODE", "compiled_kicad_aui"},
      {"LUMENSTACK_NATIVE_ALLOW_MUTATIONS", "1"},
      {"PATH", layout.bin + ";" + layout.lib + ";old;path"},
      {"PYTHONHOME", layout.bin},
      {"KICAD_CONFIG_HOME", dirs.configuration},
      {"KICAD_CACHE_HOME", dirs.cache},
      {"KICAD_STOCK_DATA_HOME", hostpath::join({layout.prefix, "share", "kicad"})},
      {"LUMENSTACK_NATIVE_WORKSPACE_BINDING_FILE", hostpath::join({dirs.state, "workspace-binding.json"})},
  };
  for (const auto& s : settings) {
    EXPECT_EQ(entriesNamed(got, s.name), std::vector<std::string>{s.want}) << s.name;
  }
  // The size is counted in bytes, so the three escaped bytes in the middle count as three: 36
  // visible characters make 38 bytes.
  EXPECT_EQ(entriesNamed(got, "LUMENSTACK_PRODUCT_NAME").at(0).size(), 38u);
  // Inherited entries of a runtime setting are replaced where they stand.
  EXPECT_EQ(position(got, "A=1"), 0);
  EXPECT_EQ(position(got, "PATH="), 1);
  EXPECT_EQ(position(got, "KICAD_CONFIG_HOME="), 2);
  EXPECT_EQ(position(got, "B=2"), 3);
  // The old spellings are removed, not kept beside the new entries.
  EXPECT_EQ(position(got, "Path="), -1);
  EXPECT_EQ(position(got, "kicad_config_home="), -1);
}

// The inherited value is the one of the entry that is replaced, whatever its letter case, on every target.
TEST(ComposeRuntimeEnvironment, PathPutsThePackageFoldersBeforeTheInheritedValue) {
  const installLayout layout = sampleLayout();
  // front ends in ';', so a missing or empty inherited PATH leaves the result ending in ';'. Only
  // the first PATH entry in any letter case supplies the old value and is replaced. A later
  // PATH=second stays, and a bare PATH has no value, so a new entry is appended instead.
  const std::string front = layout.bin + ";" + layout.lib + ";";
  const struct {
    EnvironmentList inherited;
    EnvironmentList wantPathEntries;  // every entry named PATH in any letter case, in order
  } cases[] = {
      {{}, {"PATH=" + front}},
      {{"Path=C:\\old;D:\\x=y"}, {"PATH=" + front + "C:\\old;D:\\x=y"}},
      {{"path=first", "PATH=second"}, {"PATH=" + front + "first", "PATH=second"}},
      {{"PATH", "PATHEXT=.EXE"}, {"PATH", "PATH=" + front}},
      {{"PATH="}, {"PATH=" + front}},
  };
  for (const auto& c : cases) {
    const EnvironmentList got = composeRuntimeEnvironment(sampleInputs(c.inherited, true), layout);
    EnvironmentList pathEntries;
    std::ranges::copy_if(got, std::back_inserter(pathEntries),
                         [](const std::string& e) { return upperCaseLetters(e.substr(0, e.find('='))) == "PATH"; });
    EXPECT_EQ(pathEntries, c.wantPathEntries) << "inherited " << ::testing::PrintToString(c.inherited);
  }
}

// An empty request leaves an inherited value as it is rather than clearing it; a non-empty one
// replaces it.
TEST(ComposeRuntimeEnvironment, RequestedDesignPathIsSetOnlyWhenThereIsOne) {
  const struct {
    std::string requested;
    EnvironmentList inherited;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}, {}},
      {"", {"LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH=inherited"}, {"inherited"}},
      {"board.kicad_pcb", {"LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH=inherited"}, {"board.kicad_pcb"}},
  };
  for (const auto& c : cases) {
    runtimeInputs inputs = sampleInputs(c.inherited, false);
    inputs.requestedDesignPath = c.requested;
    const EnvironmentList got = composeRuntimeEnvironment(inputs, sampleLayout());
    EXPECT_EQ(entriesNamed(got, "LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH"), c.want) << "requested " << c.requested;
  }
}

// "a/b" in the host's separators.
std::string hostForm(std::string text) {
  std::ranges::replace(text, '/', hostpath::separator);
  return text;
}

TEST(PerUserDirectories, ProductFoldersUnderRoamingAndLocalRoots) {
  // The configuration folder goes under the roaming root and the cache and state folders under the
  // local one; the trailing separator of "roaming/" is not doubled in the result.
  const runtimeDirectories dirs = perUserDirectories("roaming/", "local");
  EXPECT_EQ(dirs.configuration, hostForm("roaming/Lumenstack/KiCad/config"));
  EXPECT_EQ(dirs.cache, hostForm("local/Lumenstack/KiCad/cache"));
  EXPECT_EQ(dirs.state, hostForm("local/Lumenstack/KiCad/state"));
}

}  // namespace
}  // namespace lumenstack
