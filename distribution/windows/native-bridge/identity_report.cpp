/*
 * Builds the bridge's identity report: a name-and-version line, then nine key=value lines from the
 * shared constants in fixed order.
 */
#include "identity_report.h"

#include <initializer_list>
#include <string_view>

#include "bridge_constants.h"

namespace lumenstack::bridge {

std::string identityReport() {
  struct KeyedLine {
    std::string_view key;
    std::string_view value;
  };
  const std::initializer_list<KeyedLine> lines = {
      {"kicad_version", kicadVersion},
      {"host_mode", hostMode},
      {"editors", editors},
      {"host_payload_sha256", hostPayloadSha256},
      {"protocol", protocol},
      {"service_protocol", serviceProtocol},
      {"loaded_window_receipt", loadedWindowReceiptSchema},
      {"presentation", presentationSchema},
      {"trusted_project_mutation", trustedProjectMutation},
  };
  std::string report;
  // The reservation only avoids early reallocation; a longer report still grows as needed.
  report.reserve(512);
  report.append(bridgeNameAndVersion).push_back('\n');
  // Each entry is written as key, "=", value and a line feed, with no spaces, in the order of the
  // list above.
  for (const KeyedLine& line : lines) report.append(line.key).append("=").append(line.value).push_back('\n');
  return report;
}

}  // namespace lumenstack::bridge
