// Stand-in for kicad-cli: names the KiCad version it stands in for. Tests steer it through the
// environment, which the launcher passes to it unchanged:
//   LUMENSTACK_STANDIN_CLI_OUTPUT  the exact bytes to print instead of "10.0.5\n"
//   LUMENSTACK_STANDIN_CLI_EXIT    the exit status (decimal) instead of 0
//   LUMENSTACK_STANDIN_CLI_REPORT  file that receives one JSON line: "program", "arguments",
//                                  "working_directory", "environment"
#include <charconv>
#include <string>
#include <vector>

#include "lumenstack/console.h"
#include "lumenstack/environment.h"
#include "report.h"
#include "standin_entry.h"

int standInMain(const std::vector<std::string>& arguments) {
  if (const lumenstack::Status written = standin::writeReport(lumenstack::getEnvironment("LUMENSTACK_STANDIN_CLI_REPORT"),
                                                              standin::receivedMembers("kicad-cli", arguments));
      !written) {
    (void)lumenstack::writeStandardError("kicad-cli stand-in: report: " + written.error().message() + "\n");
    return 125;
  }
  const std::optional<std::string> output = lumenstack::lookupEnvironment("LUMENSTACK_STANDIN_CLI_OUTPUT");
  lumenstack::writeStandardOutput(output ? *output : std::string("10.0.5\n"));
  const std::string exit = lumenstack::getEnvironment("LUMENSTACK_STANDIN_CLI_EXIT");
  int status = 0;
  if (!exit.empty() && std::from_chars(exit.data(), exit.data() + exit.size(), status).ec != std::errc()) {
    lumenstack::writeStandardError("kicad-cli stand-in: LUMENSTACK_STANDIN_CLI_EXIT is not a number\n");
    return 125;
  }
  return status;
}
