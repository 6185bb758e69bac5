// Stand-in for the compiled native bridge: on --version it prints the identity report with this
// build's host payload digest. LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE, a comma-separated list, makes it
// misbehave the ways the launcher's probe must judge:
//   stderr          the report goes to standard error
//   crlf            lines end in CR LF
//   shuffle         lines in reverse order, one repeated, one extra
//   trailing-blank  "kicad_version=10.0.5 " (with a blank at the end)
//   lone-cr         the host_mode line ends in a lone CR
//   no-editors      the editors line is left out
//   wrong-digest    64 zeros instead of the digest
//   exit-1          the full report, then exit status 1
// LUMENSTACK_STANDIN_BRIDGE_REPORT names a file that receives one JSON line: "program", "arguments",
// "working_directory", "environment".
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "lumenstack/console.h"
#include "lumenstack/environment.h"
#include "report.h"
#include "standin_entry.h"

namespace {

struct Misbehaviour {
  bool toStandardError = false;
  bool crlf = false;
  bool shuffle = false;
  bool trailingBlank = false;
  bool loneCarriageReturn = false;
  bool noEditors = false;
  bool wrongDigest = false;
  bool exitOne = false;
};

// Every word must be known: a misspelt request must not pass for a well-behaved bridge.
bool parseMisbehaviour(std::string_view list, Misbehaviour& out) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (word == "stderr") out.toStandardError = true;
    else if (word == "crlf") out.crlf = true;
    else if (word == "shuffle") out.shuffle = true;
    else if (word == "trailing-blank") out.trailingBlank = true;
    else if (word == "lone-cr") out.loneCarriageReturn = true;
    else if (word == "no-editors") out.noEditors = true;
    else if (word == "wrong-digest") out.wrongDigest = true;
    else if (word == "exit-1") out.exitOne = true;
    else if (!word.empty()) {
      lumenstack::writeStandardError("fake bridge: unknown misbehaviour \"" + std::string(word) + "\"\n");
      return false;
    }
  }
  return true;
}

std::string report(const Misbehaviour& how) {
  const std::string lineEnd = how.crlf ? "\r\n" : "\n";
  const std::string digest = how.wrongDigest ? std::string(64, '0') : std::string(LUMENSTACK_HOST_PAYLOAD_SHA256);
  std::vector<std::string> lines = {
      "lumenstack-kicad-native-bridge 0.1.0",
      how.trailingBlank ? "kicad_version=10.0.5 " : "kicad_version=10.0.5",
      "host_mode=compiled_kicad_aui",
      "editors=eeschema,pcbnew",
      "host_payload_sha256=" + digest,
      "protocol=lumenstack.native_host.v1",
      "service_protocol=lumenstack.native_host.service.v1",
      "loaded_window_receipt=lumenstack.native_loaded_window_receipt.v1",
      "presentation=lumenstack.kicad_native_host_bridge_presentation.v1",
      "trusted_project_mutation=forbidden",
  };
  if (how.noEditors) lines.erase(lines.begin() + 3);
  if (how.shuffle) {
    std::reverse(lines.begin(), lines.end());
    lines.push_back(lines.front());
    lines.push_back("fake_bridge=shuffled");
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += how.loneCarriageReturn && line.starts_with("host_mode=") ? "\r" : lineEnd;
  }
  return text;
}

int fakeBridgeMain(bool versionRequested) {
  if (!versionRequested) {
    lumenstack::writeStandardError("usage: lumenstack-kicad-native-bridge --version|--self-test\n");
    return 2;
  }
  Misbehaviour how;
  if (!parseMisbehaviour(lumenstack::getEnvironment("LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE"), how)) return 3;
  const std::string text = report(how);
  if (how.toStandardError) {
    lumenstack::writeStandardError(text);
  } else {
    lumenstack::writeStandardOutput(text);
  }
  return how.exitOne ? 1 : 0;
}

}  // namespace

int standInMain(const std::vector<std::string>& arguments) {
  if (const lumenstack::Status written =
          standin::writeReport(lumenstack::getEnvironment("LUMENSTACK_STANDIN_BRIDGE_REPORT"),
                               standin::receivedMembers("fake-bridge", arguments));
      !written) {
    (void)lumenstack::writeStandardError("fake bridge: report: " + written.error().message() + "\n");
    return 125;
  }
  return fakeBridgeMain(!arguments.empty() && arguments[0] == "--version");
}
