// The launcher's command line: the flag set "lumenstack-kicad" with Go's flag grammar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lumenstack/error.h"

namespace lumenstack {

struct options {
  bool diagnostics = false;
  bool selfTest = false;
  std::string editorTarget;
  std::vector<std::string> files;  // everything after the options, in order
};

// The usage listing that the parser prints after every parse failure.
inline constexpr std::string_view launcherUsage =
    "Usage of lumenstack-kicad:\n"
    "  -diagnostics\n"
    "    \tverify the installed release and emit JSON\n"
    "  -editor-target string\n"
    "    \teeschema or pcbnew\n"
    "  -self-test\n"
    "    \trun manifest and compiled-host probes without opening an editor\n";

// Options come first, with one or two dashes; "-name=value" attaches a value; --editor-target otherwise
// takes the next argument, whatever it is. Parsing stops at the first argument without a leading dash,
// at a lone "-" (kept as a file) or after "--" (dropped). A repeated option keeps its last value.
// On failure the parser's own text (the message line, if any, then the usage listing) is appended to
// `parserOutput` for the caller to write to standard error; the error is the message line without its
// line end, or "flag: help requested" for -h and -help.
[[nodiscard]] Result<options> parseOptions(const std::vector<std::string>& arguments, std::string& parserOutput);

}  // namespace lumenstack
