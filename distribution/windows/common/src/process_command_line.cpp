// The Windows command line and environment block, as pure functions so every host tests them.
#include <algorithm>
#include <cstddef>
#include <numeric>

#include "lumenstack/process.h"
#include "lumenstack/text.h"
#include "lumenstack/windows_rules.h"

namespace lumenstack {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v'; }

bool holdsBlank(std::string_view text) {
  for (char c : text) {
    if (isBlank(c)) return true;
  }
  return false;
}

// The name as Windows reads an entry: up to the first "=" after the first character, so the hidden
// per-drive entries ("=C:=C:\dir") have a name too.
std::string_view blockName(std::string_view entry) { return entry.substr(0, entry.find('=', 1)); }

// The name as UTF-16 units, each upper-cased as RtlCompareUnicodeString and CompareStringOrdinal do
// when they compare without regard to case: unit by unit, no locale.
std::u16string sortKey(std::string_view name) {
  constexpr char32_t replacement = 0xFFFD;
  std::u16string key;
  while (!name.empty()) {
    char32_t rune = replacement;
    const std::size_t length = decodeUtf8(name, rune);
    name.remove_prefix(length == 0 ? 1 : length);
    if (length == 0) rune = replacement;
    if (rune > 0xFFFF) {
      key.push_back(static_cast<char16_t>(0xD800 + ((rune - 0x10000) >> 10)));
      key.push_back(static_cast<char16_t>(0xDC00 + ((rune - 0x10000) & 0x3FF)));
      continue;
    }
    key.push_back(windowsUpperCase(static_cast<char16_t>(rune)));
  }
  return key;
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

// Windows looks names up in a block on the assumption that it is sorted: a child's SetEnvironmentVariableW
// stops at the first greater name, so in an unsorted block it adds a second entry for a name that is
// already there. The sort is stable, so entries whose names differ only in case keep their order.
std::string windowsEnvironmentBlock(const std::vector<std::string>& entries) {
  std::vector<std::u16string> keys;
  keys.reserve(entries.size());
  for (const std::string& entry : entries) keys.push_back(sortKey(blockName(entry)));
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Ties broken by position: a stable order without stable_sort's temporary buffer.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return keys[a] != keys[b] ? keys[a] < keys[b] : a < b;
  });
  std::string block;
  for (const std::size_t i : order) block.append(entries[i]).push_back('\0');
  if (entries.empty()) block.push_back('\0');
  block.push_back('\0');
  return block;
}

}  // namespace lumenstack
