// An argument vector (the input cut at NUL bytes) into the launcher's option parser. Promises:
// - the parse ends in options with no parser output, or in exactly the failure text: the message line
//   and the usage listing ("flag: help requested": the listing alone), the message naming an argument
//   of the vector in one of the parser's forms;
// - the files are the vector's tail, as given;
// - options rendered back to a command line parse to the same options.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lumenstack/text.h"
#include "options.h"

namespace lumenstack {
namespace {

using fuzz::require;

bool same(const options& a, const options& b) {
  return a.diagnostics == b.diagnostics && a.selfTest == b.selfTest && a.editorTarget == b.editorTarget &&
         a.files == b.files;
}

// The option name as the messages show it: after the one or two dashes typed, before any "=".
std::string nameOf(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '-') return {};
  const std::string rest = argument.substr(argument.starts_with("--") ? 2 : 1);
  return rest.substr(0, rest.find('='));
}

// Whether `message` is one of the parser's failure forms for `argument`.
bool namesArgument(const std::string& message, const std::string& argument) {
  if (message == "bad flag syntax: " + argument) return true;
  const std::string name = nameOf(argument);
  if (name.empty()) return false;
  if (message == "flag provided but not defined: -" + name) return true;
  if (message == "flag needs an argument: -editor-target") return name == "editor-target";
  if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
    const std::string value = argument.substr(equals + 1);
    return message == "invalid boolean value " + quoted(value) + " for -" + name + ": parse error";
  }
  return false;
}

std::vector<std::string> render(const options& parsed) {
  std::vector<std::string> line = {
      parsed.diagnostics ? "--diagnostics" : "-diagnostics=false",
      parsed.selfTest ? "-self-test=true" : "--self-test=0",
      "--editor-target",
      parsed.editorTarget,
      "--",
  };
  line.insert(line.end(), parsed.files.begin(), parsed.files.end());
  return line;
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  const std::vector<std::string> arguments = fuzz::splitAtNul(fuzz::asText(data, size));
  std::string output;
  const Result<options> parsed = parseOptions(arguments, output);
  if (!parsed) {
    const std::string& message = parsed.error().message();
    if (message == "flag: help requested") {
      require(output == launcherUsage);
      const auto asksForHelp = [](const std::string& a) { return nameOf(a) == "h" || nameOf(a) == "help"; };
      require(std::ranges::any_of(arguments, asksForHelp));
      return 0;
    }
    require(output == message + "\n" + std::string(launcherUsage));
    require(std::ranges::any_of(arguments, [&](const std::string& a) { return namesArgument(message, a); }));
    return 0;
  }
  require(output.empty());
  require(parsed->files.size() <= arguments.size());
  const auto tail = arguments.end() - static_cast<std::ptrdiff_t>(parsed->files.size());
  require(std::equal(parsed->files.begin(), parsed->files.end(), tail));

  std::string again;
  const Result<options> reparsed = parseOptions(render(*parsed), again);
  require(reparsed && again.empty() && same(*reparsed, *parsed));
  return 0;
}
