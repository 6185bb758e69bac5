// The two lines on standard error with which every failed run ends.
#pragma once

#include <string>
#include <string_view>

namespace lumenstack {

inline constexpr std::string_view recoveryLine =
    "Recovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.";

// "Lumenstack startup error: <text>\n" and the recovery line with its line feed. The text is the error's
// with white space trimmed from both ends; nothing left reads "unknown launch failure".
[[nodiscard]] std::string startupErrorLines(std::string_view errorText);

}  // namespace lumenstack
