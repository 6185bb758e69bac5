#include "manifest/probe.h"

#include <array>
#include <vector>

#include "lumenstack/process.h"

namespace lumenstack {
namespace {

constexpr std::string_view kicadVersion = "10.0.5";

std::string foldCarriageReturnLineFeeds(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    folded.push_back(text[i]);
  }
  return folded;
}

std::string lineFramed(std::string_view text) {
  std::string framed;
  framed.reserve(text.size() + 2);
  framed.push_back('\n');
  framed.append(text);
  framed.push_back('\n');
  return framed;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A line is present when "\n" + line + "\n" occurs in the folded output framed by one "\n" on each side.
std::optional<std::string> firstOmittedBridgeLine(std::string_view output, std::string_view payloadSHA256) {
  const std::string framed = lineFramed(foldCarriageReturnLineFeeds(output));
  const std::array<std::string, 4> required = {
      "kicad_version=10.0.5",
      "host_mode=compiled_kicad_aui",
      "editors=eeschema,pcbnew",
      std::string("host_payload_sha256=").append(payloadSHA256),
  };
  for (const std::string& line : required) {
    if (framed.find(lineFramed(line)) == std::string::npos) return line;
  }
  return std::nullopt;
}

bool namesKiCadVersion(std::string_view output) {
  for (std::size_t at = output.find(kicadVersion); at != std::string_view::npos; at = output.find(kicadVersion, at + 1)) {
    const std::size_t end = at + kicadVersion.size();
    const bool digitBefore = at > 0 && isDigit(output[at - 1]);
    const bool digitAfter = end < output.size() && isDigit(output[end]);
    if (!digitBefore && !digitAfter) return true;
  }
  return false;
}

Status probeCompiledHost(const verifiedInstall& install, CancelContext& context, const installLayout& layout) {
  const std::vector<std::string> versionArgument = {"--version"};
  // In the package's bin, as the editor and the sidecar run: Windows looks for DLLs in a program's
  // working directory before PATH, and the user's own folder may hold anything.
  const CapturedRun bridge = runCapturingOutput(layout.bridge, versionArgument, &context, layout.bin);
  if (!bridge.exit) return wrap("compiled native bridge version probe failed", bridge.exit.error());
  if (auto omitted = firstOmittedBridgeLine(bridge.output, install.nativeManifest.HostBridge.PayloadSHA256)) {
    return fail("compiled native bridge identity probe omitted " + *omitted);
  }
  const CapturedRun cli = runCapturingOutput(layout.cli, versionArgument, &context, layout.bin);
  if (!cli.exit || !namesKiCadVersion(cli.output)) return fail("package-owned kicad-cli is not KiCad 10.0.5");
  return {};
}

}  // namespace lumenstack
