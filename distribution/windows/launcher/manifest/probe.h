// Live identity probes of the package's bridge and kicad-cli: each is run with "--version", with the
// launcher's own environment, the package's bin as working directory and an empty input, and judged by
// what it prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "layout.h"
#include "lumenstack/cancellation.h"
#include "lumenstack/error.h"
#include "manifest/verification.h"

namespace lumenstack {

// The bridge must print kicad_version, host_mode, editors and host_payload_sha256 (the manifest's host
// bridge payload digest) as whole lines; then kicad-cli must name KiCad 10.0.5. The first failure is
// the error: "compiled native bridge version probe failed: %w", "compiled native bridge identity probe
// omitted %s" or "package-owned kicad-cli is not KiCad 10.0.5".
[[nodiscard]] Status probeCompiledHost(const verifiedInstall& install, CancelContext& context, const installLayout& layout);

// The first required bridge line, in the order above, that the output does not hold as a whole line
// once every CR LF has become LF; nullopt when it holds all four. Order, repeats and other lines do not
// matter; a trailing blank or a lone CR makes a line another line.
[[nodiscard]] std::optional<std::string> firstOmittedBridgeLine(std::string_view output, std::string_view payloadSHA256);

// Whether the output, taken whole and unchanged, holds "10.0.5" with no ASCII digit directly before or
// after it: the regular expression (^|[^0-9])10\.0\.5([^0-9]|$) with ^ and $ at the ends of the output.
[[nodiscard]] bool namesKiCadVersion(std::string_view output);

}  // namespace lumenstack
