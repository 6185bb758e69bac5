// probeCompiledHost runs the fake bridge and the kicad-cli stand-in, which read how to behave from the
// environment the probe passes on unchanged: every message of the probe, with its exact text.
#include <gtest/gtest.h>

#include <optional>

#include "host_support.h"
#include "manifest/probe.h"

namespace lumenstack {
namespace {

using testing::hostPath;
using testing::onWindows;
using testing::ScopedEnvironment;

// The digest comes from the build and is placed in the manifest, so the probe expects the bridge
// to report exactly this digest.
const std::string payload = PROBE_TEST_PAYLOAD_SHA256;

struct Case {
  std::string name;
  // Comma-separated behaviours passed on to the fake bridge through
  // LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE; empty means a well-behaved bridge.
  std::string bridgeMisbehaviour;
  std::optional<std::string> cliOutput;
  std::string cliExit;
  std::string want;  // empty: the probe passes
};

// The ScopedEnvironment objects live until probeCompiledHost returns, so the children it starts
// inherit these settings. The manifest holds only the payload digest.
Status probeWith(const Case& c, const installLayout& layout) {
  ScopedEnvironment bridge("LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE", c.bridgeMisbehaviour);
  ScopedEnvironment cliExit("LUMENSTACK_STANDIN_CLI_EXIT", c.cliExit);
  std::optional<ScopedEnvironment> cliOutput;
  if (c.cliOutput) cliOutput.emplace("LUMENSTACK_STANDIN_CLI_OUTPUT", *c.cliOutput);
  verifiedInstall install;
  install.nativeManifest.HostBridge.PayloadSHA256 = payload;
  CancelContext context;
  return probeCompiledHost(install, context, layout);
}

// Both paths come from build-time macros through hostPath.
installLayout standInLayout() {
  installLayout layout;
  layout.bridge = hostPath(PROBE_TEST_BRIDGE);
  layout.cli = hostPath(PROBE_TEST_CLI);
  return layout;
}

// A missing or wrong required line is reported as "omitted " plus the expected line, so a wrong
// digest names the expected payload. A complete report with exit status 1 still fails. Every
// kicad-cli problem, whether a wrong version, silence or a non-zero exit, gives the same message.
TEST(ProbeCompiledHost, JudgesWhatTheBridgeAndKiCadCliSay) {
  const std::string omitted = "compiled native bridge identity probe omitted ";
  const std::string notKiCad = "package-owned kicad-cli is not KiCad 10.0.5";
  const Case cases[] = {
      {"well-behaved", "", std::nullopt, "", ""},
      {"report on stderr, CR LF, shuffled", "stderr,crlf,shuffle", std::nullopt, "", ""},
      {"trailing blank", "trailing-blank", std::nullopt, "", omitted + "kicad_version=10.0.5"},
      {"lone CR", "lone-cr", std::nullopt, "", omitted + "host_mode=compiled_kicad_aui"},
      {"editors left out", "no-editors", std::nullopt, "", omitted + "editors=eeschema,pcbnew"},
      {"another digest", "wrong-digest", std::nullopt, "", omitted + "host_payload_sha256=" + payload},
      {"full report, exit 1", "exit-1", std::nullopt, "", "compiled native bridge version probe failed: exit status 1"},
      {"kicad-cli with a suffixed version", "", "KiCad 10.0.5-rc2, release build\n", "", ""},
      {"kicad-cli 10.0.50", "", "10.0.50\n", "", notKiCad},
      {"kicad-cli says nothing", "", "", "", notKiCad},
      {"kicad-cli right version, exit 1", "", std::nullopt, "1", notKiCad},
  };
  const installLayout layout = standInLayout();
  for (const Case& c : cases) {
    const Status got = probeWith(c, layout);
    // A passing Status is compared as the empty string, matching the empty want of the passing
    // cases.
    EXPECT_EQ(got ? std::string() : got.error().message(), c.want) << c.name;
  }
}

TEST(ProbeCompiledHost, ProgramsThatCannotStart) {
  // The scratch directory holds no program of this name, so starting it fails.
  const std::string missing = hostPath(PROBE_TEST_SCRATCH) + (onWindows ? "\\" : "/") + "no-such-program.exe";
  installLayout noBridge = standInLayout();
  noBridge.bridge = missing;
  // The default Case sets no misbehaviour and leaves the CLI output unset.
  const Status bridge = probeWith({}, noBridge);
  ASSERT_FALSE(bridge);
  // The start failure's own text follows; its wording is the system's.
  EXPECT_TRUE(bridge.error().message().starts_with("compiled native bridge version probe failed: fork/exec " + missing + ": "))
      << bridge.error().message();

  installLayout noCli = standInLayout();
  noCli.cli = missing;
  const Status cli = probeWith({}, noCli);
  ASSERT_FALSE(cli);
  // A kicad-cli that cannot start gives the plain version message, without the system's reason.
  EXPECT_EQ(cli.error().message(), "package-owned kicad-cli is not KiCad 10.0.5");
}

}  // namespace
}  // namespace lumenstack
