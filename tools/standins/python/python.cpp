// Stand-in for the package's Python interpreter running the native service sidecar. It checks the
// twelve arguments of the sidecar contract, listens on 127.0.0.1 on a port the system chooses,
// publishes "tcp://127.0.0.1:<port>" in the port file and greets every connection until it is killed.
// Steered by variables that pass through the launcher:
//   LUMENSTACK_STANDIN_SIDECAR_REPORT  file that receives one JSON line: "program", "arguments",
//                                      "working_directory", "environment", "port_file", "published",
//                                      "error" (a broken contract: then it exits with status 2)
//   LUMENSTACK_STANDIN_SIDECAR_MODE    how to misbehave: "silent" (never publish), "exit" (end at once),
//                                      "localhost", "uppercase", "padded" (blanks before, CRLF after),
//                                      "bare-prefix" (the prefix without a port), "nul" (a NUL and
//                                      "INJECTED=1" after the port); empty: behave
#include <algorithm>
#include <string>
#include <vector>

#include "loopback.h"
#include "lumenstack/environment.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/text.h"
#include "report.h"
#include "standin_entry.h"

namespace {

constexpr int contractBroken = 2;

// The port file path when the arguments follow the contract, else the reason they do not.
lumenstack::Result<std::string> portFileFromArguments(const std::vector<std::string>& a) {
  if (a.size() != 12) return lumenstack::fail("expected 12 arguments, got " + std::to_string(a.size()));
  const bool fixedOnesHold = a[0] == "-B" && !a[1].empty() && a[2] == "--tcp-host" && a[3] == "127.0.0.1" &&
                             a[4] == "--tcp-port" && a[5] == "0" && a[6] == "--tcp-port-file" && !a[7].empty() &&
                             a[8] == "--parent-pid";
  if (!fixedOnesHold) return lumenstack::fail("arguments 1-9 do not follow the sidecar contract");
  const bool decimalPid = !a[9].empty() && a[9][0] != '0' &&
                          std::ranges::all_of(a[9], [](char c) { return c >= '0' && c <= '9'; });
  if (!decimalPid) return lumenstack::fail("--parent-pid is not a decimal process id: " + a[9]);
  if (a[10] != "--server-url" && a[10] != "--message-file") {
    return lumenstack::fail("argument 11 must be --server-url or --message-file, got " + a[10]);
  }
  return a[7];
}

std::string publishedText(const std::string& mode, std::uint16_t port) {
  const std::string number = std::to_string(port);
  if (mode == "localhost") return "tcp://localhost:" + number;
  if (mode == "uppercase") return "TCP://127.0.0.1:" + number;
  if (mode == "padded") return " \t tcp://127.0.0.1:" + number + "\r\n";
  if (mode == "bare-prefix") return "tcp://127.0.0.1:";
  if (mode == "nul") return "tcp://127.0.0.1:" + number + std::string("\0INJECTED=1", 11);
  return "tcp://127.0.0.1:" + number;
}

// Whole content or nothing: the launcher may read at any moment.
lumenstack::Status publish(const std::string& portFile, std::string_view content) {
  const std::string temporary = portFile + ".tmp";
  if (auto written = lumenstack::writeOwnerOnlyFile(temporary, content); !written) return written;
  return lumenstack::renameReplacing(temporary, portFile);
}

}  // namespace

int standInMain(const std::vector<std::string>& arguments) {
  const std::string reportPath = lumenstack::getEnvironment("LUMENSTACK_STANDIN_SIDECAR_REPORT");
  const std::string mode = lumenstack::getEnvironment("LUMENSTACK_STANDIN_SIDECAR_MODE");
  std::vector<lumenstack::json::Member> report = standin::receivedMembers("python", arguments);

  const lumenstack::Result<std::string> portFile = portFileFromArguments(arguments);
  if (!portFile) {
    report.push_back({.key = "error", .value = portFile.error().message()});
    (void)standin::writeReport(reportPath, report);
    return contractBroken;
  }
  if (mode == "exit") {
    (void)standin::writeReport(reportPath, report);
    return 0;
  }
  lumenstack::Result<standin::LoopbackListener> listener = standin::LoopbackListener::open();
  if (!listener) {
    report.push_back({.key = "error", .value = listener.error().message()});
    (void)standin::writeReport(reportPath, report);
    return 1;
  }
  const std::string published = mode == "silent" ? std::string() : publishedText(mode, listener->port());
  report.push_back({.key = "port_file", .value = *portFile});
  report.push_back({.key = "published", .value = published});
  (void)standin::writeReport(reportPath, report);
  if (!published.empty()) {
    if (const lumenstack::Status done = publish(*portFile, published); !done) return 1;
  }
  const std::string greeting =
      "lumenstack stand-in sidecar " + lumenstack::getEnvironment("LUMENSTACK_NATIVE_HOST_SERVICE_NONCE") + "\n";
  (void)listener->greetForever(greeting);
  return 1;
}
