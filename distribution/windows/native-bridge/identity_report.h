// The identity report printed on --version: ten key=value lines that the launcher checks against the
// package's compiled-host manifest.
#pragma once

#include <string>

namespace lumenstack::bridge {

// The ten lines, each ended by a line feed; the same bytes on every call. The caller's text-mode
// stream turns the line feeds into the platform's line ends.
[[nodiscard]] std::string identityReport();

}  // namespace lumenstack::bridge
