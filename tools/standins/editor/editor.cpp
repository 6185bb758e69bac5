// Stand-in for a KiCad editor (built as eeschema.exe and pcbnew.exe). It tells what it received and
// whether the native service sidecar answered, then ends as the test asks. Steered by variables that
// pass through the launcher:
//   LUMENSTACK_STANDIN_REPORT       file that receives one JSON line: "program", "arguments",
//                                   "working_directory", "environment" (every entry, in order), "sidecar"
//                                   ("endpoint", "answered" true/false, "greeting", "error")
//   LUMENSTACK_STANDIN_EDITOR_WAIT  "1": after reporting, run until killed
//   LUMENSTACK_STANDIN_EDITOR_EXIT  the exit status (decimal) instead of 0
// It also prints a short account on standard output, which the launcher shares with it.
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "loopback.h"
#include "lumenstack/console.h"
#include "lumenstack/environment.h"
#include "lumenstack/text.h"
#include "report.h"
#include "standin_entry.h"

namespace {

constexpr std::string_view program = STANDIN_EDITOR_NAME;
constexpr std::string_view loopbackPrefix = "tcp://127.0.0.1:";

struct SidecarCheck {
  std::string endpoint;
  bool answered = false;
  std::string greeting;
  std::string error;
};

// Connects to the endpoint the launcher published and reads the sidecar's greeting.
SidecarCheck checkSidecar() {
  SidecarCheck check;
  check.endpoint = lumenstack::getEnvironment("LUMENSTACK_NATIVE_HOST_SERVICE_TCP");
  if (check.endpoint.empty()) {
    check.error = "no endpoint";
    return check;
  }
  const std::string_view endpoint = check.endpoint;
  std::uint16_t port = 0;
  const std::string_view digits = endpoint.substr(std::min(endpoint.size(), loopbackPrefix.size()));
  if (!endpoint.starts_with(loopbackPrefix) ||
      std::from_chars(digits.data(), digits.data() + digits.size(), port).ptr != digits.data() + digits.size()) {
    check.error = "not a loopback endpoint with a port";
    return check;
  }
  const lumenstack::Result<std::string> greeting = standin::readGreeting(port);
  if (!greeting) {
    check.error = greeting.error().message();
    return check;
  }
  check.answered = true;
  check.greeting = *greeting;
  return check;
}

// Variables worth showing when a person watches the launch; the report has them all.
constexpr std::string_view shownVariables[] = {
    "LUMENSTACK_PRODUCT_NAME", "LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH", "LUMENSTACK_NATIVE_LAUNCH_NONCE",
    "LUMENSTACK_NATIVE_PREFLIGHT_RECEIPT", "LUMENSTACK_NATIVE_HOST_SERVICE_TCP"};

std::string account(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    const SidecarCheck& sidecar) {
  const std::string name(program);
  const std::vector<std::string> entries = lumenstack::environmentEntries();
  std::string text;
  text.append(name).append(" stand-in received ").append(std::to_string(arguments.size())).append(" argument(s)\n");
  for (const std::string& argument : arguments) text.append("  argument: ").append(argument).append("\n");
  text.append("  working directory: ").append(workingDirectory).append("\n");
  text.append("  environment: ").append(std::to_string(entries.size())).append(" entries, among them\n");
  for (const std::string_view variable : shownVariables) {
    const std::optional<std::string> value = lumenstack::lookupEnvironment(variable);
    if (value) text.append("    ").append(variable).append("=").append(*value).append("\n");
  }
  text.append(name);
  if (sidecar.answered) {
    text.append(" stand-in: the sidecar answered on ").append(sidecar.endpoint).append(": ");
    text.append(lumenstack::quoted(sidecar.greeting));
  } else {
    text.append(" stand-in: no answer from a sidecar (").append(sidecar.error).append(")");
  }
  return text.append("\n");
}

}  // namespace

int standInMain(const std::vector<std::string>& arguments) {
  const SidecarCheck sidecar = checkSidecar();
  std::vector<lumenstack::json::Member> report = standin::receivedMembers(program, arguments);
  report.push_back({.key = "sidecar",
                    .value = lumenstack::json::compactObject({
                        {.key = "endpoint", .value = sidecar.endpoint},
                        {.key = "answered", .value = sidecar.answered ? "true" : "false", .isObject = true},
                        {.key = "greeting", .value = sidecar.greeting},
                        {.key = "error", .value = sidecar.error},
                    }),
                    .isObject = true});
  if (const lumenstack::Status written = standin::writeReport(lumenstack::getEnvironment("LUMENSTACK_STANDIN_REPORT"), report);
      !written) {
    lumenstack::writeStandardError(std::string(program) + " stand-in: report: " + written.error().message() + "\n");
    return 125;
  }
  lumenstack::writeStandardOutput(account(arguments, standin::currentDirectory(), sidecar));
  if (lumenstack::getEnvironment("LUMENSTACK_STANDIN_EDITOR_WAIT") == "1") standin::waitUntilKilled();
  return standin::integerVariable("LUMENSTACK_STANDIN_EDITOR_EXIT", 0);
}
