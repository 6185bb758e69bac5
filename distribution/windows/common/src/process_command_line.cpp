// The Windows command line and environment block, as pure functions so every host tests them.
#include <cstddef>

#include "lumenstack/process.h"

namespace lumenstack {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v'; }

bool holdsBlank(std::string_view text) {
  for (char c : text) {
    if (isBlank(c)) return true;
  }
  return false;
}

}  // namespace

// Backslashes are literal unless a run of them ends at a '"': then 2n backslashes stand for n and an
// odd one escapes the quote. So a run is doubled before an escaped quote and before the closing quote.
std::string quoteWindowsArgument(std::string_view argument) {
  if (argument.empty()) return "\"\"";
  const bool quoteWhole = holdsBlank(argument);
  if (!quoteWhole && argument.find('"') == std::string_view::npos) return std::string(argument);

  std::string out;
  out.reserve(argument.size() + 8);
  if (quoteWhole) out.push_back('"');
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  if (quoteWhole) {
    out.append(2 * backslashes, '\\');
    out.push_back('"');
  } else {
    out.append(backslashes, '\\');
  }
  return out;
}

std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& arguments) {
  std::string line;
  if (program.empty() || holdsBlank(program)) {
    line.append("\"").append(program).append("\"");
  } else {
    line.append(program);
  }
  for (const std::string& argument : arguments) line.append(" ").append(quoteWindowsArgument(argument));
  return line;
}

std::string windowsEnvironmentBlock(const std::vector<std::string>& entries) {
  std::string block;
  for (const std::string& entry : entries) block.append(entry).push_back('\0');
  if (entries.empty()) block.push_back('\0');
  block.push_back('\0');
  return block;
}

}  // namespace lumenstack
