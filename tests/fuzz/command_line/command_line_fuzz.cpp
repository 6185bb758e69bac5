// A program path and an argument vector (the input cut at NUL bytes; the first part is the program)
// through windowsCommandLine, then split again by a model of the documented Windows rules
// (CommandLineToArgvW and the C runtime's parse_cmdline). Promise: the model gives back the program and
// every argument unchanged. The process tests under Wine check the model's rules against the real
// splitter; this target checks the quoting against the model for any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "lumenstack/process.h"

namespace lumenstack {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// The documented splitting rules:
// - the program name ends at the first space or tab, or, when it starts with '"', at the next '"';
//   backslashes there are plain characters;
// - arguments are separated by spaces and tabs outside quotes;
// - 2n backslashes before '"' give n backslashes and the '"' opens or closes quoting; 2n+1 give n
//   backslashes and a literal '"'; backslashes before anything else are literal;
// - inside quotes, '""' is a literal '"' and quoting goes on (the C runtime since 2008).
std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  std::string program;
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    program = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !isSeparator(line[i])) program.push_back(line[i++]);
  }
  out.push_back(program);
  for (;;) {
    while (i < line.size() && isSeparator(line[i])) ++i;
    if (i == line.size()) return out;
    std::string argument;
    bool quoting = false;
    while (i < line.size() && (quoting || !isSeparator(line[i]))) {
      if (line[i] == '\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        if (i < line.size() && line[i] == '"') {
          argument.append(run / 2, '\\');
          if (run % 2 == 1) argument.push_back('"'), ++i;
        } else {
          argument.append(run, '\\');
        }
      } else if (line[i] == '"') {
        if (quoting && i + 1 < line.size() && line[i + 1] == '"') {
          argument.push_back('"');
          i += 2;
        } else {
          quoting = !quoting;
          ++i;
        }
      } else {
        argument.push_back(line[i++]);
      }
    }
    out.push_back(std::move(argument));
  }
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  std::vector<std::string> parts = fuzz::splitAtNul(fuzz::asText(data, size));
  if (parts.empty() || parts.front().find('"') != std::string::npos) return 0;  // a path holds no '"'
  const std::string program = parts.front();
  const std::vector<std::string> arguments(parts.begin() + 1, parts.end());

  for (const std::string& argument : arguments) {
    fuzz::require(splitCommandLine("x " + quoteWindowsArgument(argument)) == std::vector<std::string>{"x", argument});
  }
  fuzz::require(splitCommandLine(windowsCommandLine(program, arguments)) == parts);
  return 0;
}
