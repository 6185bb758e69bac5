#include "report.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <thread>

#include "lumenstack/environment.h"
#include "lumenstack/filesystem.h"

namespace standin {

std::string jsonArray(const std::vector<std::string>& items) {
  std::string text = "[";
  for (const std::string& item : items) {
    // Anything past the opening bracket means an element precedes, so a comma separates them.
    if (text.size() > 1) text += ",";
    text += lumenstack::json::quote(item);
  }
  return text + "]";
}

std::string currentDirectory() {
  std::error_code ignored;
  // A failing current_path yields an empty path, so the directory is then reported as empty text.
  const std::u8string directory = std::filesystem::current_path(ignored).u8string();
  return std::string(directory.begin(), directory.end());
}

std::vector<lumenstack::json::Member> receivedMembers(std::string_view program,
                                                      const std::vector<std::string>& arguments) {
  return {
      {.key = "program", .value = std::string(program)},
      {.key = "arguments", .value = jsonArray(arguments), .isObject = true},
      {.key = "working_directory", .value = currentDirectory()},
      {.key = "environment", .value = jsonArray(lumenstack::environmentEntries()), .isObject = true},
  };
}

lumenstack::Status writeReport(const std::string& path, const std::vector<lumenstack::json::Member>& members) {
  if (path.empty()) return {};
  const std::string temporary = path + ".tmp";
  // The file is written owner-only, and any write failure is returned before renaming.
  if (auto written = lumenstack::writeOwnerOnlyFile(temporary, lumenstack::json::compactObject(members) + "\n");
      !written) {
    return written;
  }
  return lumenstack::renameReplacing(temporary, path);
}

int integerVariable(std::string_view name, int fallback) {
  const std::string text = lumenstack::getEnvironment(name);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Leftover characters, as in "12x", or an out-of-range number fall back, as does empty text.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

void waitUntilKilled() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace standin
