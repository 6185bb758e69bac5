/*
 * Parses the launcher's command line in Go's flag style. Parser holds references to the arguments
 * and to the output text, plus a cursor, next_, that parse and parseOne share. parseOne can
 * advance the cursor again when -editor-target takes the following argument as its value. Failures
 * append text to the output before returning the error.
 */
#include "options.h"

#include <optional>

#include "lumenstack/text.h"

namespace lumenstack {
namespace {

// Returned for -h and -help, so callers can tell a help request from a real error by this exact
// text.
constexpr std::string_view helpRequestedText = "flag: help requested";

// Only these twelve spellings are accepted; "yes" or an empty value gives nullopt.
std::optional<bool> parseBooleanWord(std::string_view word) {
  for (const std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (word == yes) return true;
  }
  for (const std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (word == no) return false;
  }
  return std::nullopt;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, std::string& output) : arguments_(arguments), output_(output) {}

  Result<options> parse() {
    options parsed;
    while (next_ < arguments_.size()) {
      const std::string& argument = arguments_[next_];
      // A lone "-" is one character long, so it stops parsing here and becomes a file.
      if (argument.size() < 2 || argument[0] != '-') break;  // a file, or the lone "-"
      if (argument == "--") {
        ++next_;
        break;
      }
      // The cursor advances before parseOne runs, so next_ already points at a possible
      // -editor-target value.
      ++next_;
      Status status = parseOne(argument, parsed);
      if (!status) return std::unexpected(status.error());
    }
    // Everything from the cursor onward is a file, including later dashed words:
    // {"-self-test","a","-diagnostics"} gives files {"a","-diagnostics"}.
    parsed.files.assign(arguments_.begin() + static_cast<std::ptrdiff_t>(next_), arguments_.end());
    return parsed;
  }

 private:
  Status parseOne(const std::string& argument, options& parsed) {
    // One or two dashes are stripped, so "---x" leaves "-x", which the next line rejects.
    std::string_view name = std::string_view(argument).substr(argument[1] == '-' ? 2 : 1);
    if (name.empty() || name[0] == '-' || name[0] == '=') return failure("bad flag syntax: " + argument);
    std::optional<std::string_view> value;
    // The split is at the first '=', so "-editor-target=a=b" gives the value "a=b".
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "diagnostics" || name == "self-test") {
      // A repeated flag simply overwrites this reference, so the last occurrence wins.
      bool& flag = name == "diagnostics" ? parsed.diagnostics : parsed.selfTest;
      if (!value) {
        flag = true;
        return {};
      }
      const std::optional<bool> word = parseBooleanWord(*value);
      if (!word) {
        return failure("invalid boolean value " + quoted(*value) + " for -" + std::string(name) + ": parse error");
      }
      flag = *word;
      return {};
    }
    if (name == "editor-target") {
      if (!value) {
        // The next argument is taken whatever it is: {"-editor-target","-diagnostics"} sets the
        // target to "-diagnostics".
        if (next_ == arguments_.size()) return failure("flag needs an argument: -" + std::string(name));
        value = arguments_[next_++];
      }
      parsed.editorTarget = std::string(*value);
      return {};
    }
    if (name == "h" || name == "help") {
      // Only the usage listing is written for help, with no message line before it.
      output_.append(launcherUsage);
      return fail(std::string(helpRequestedText));
    }
    return failure("flag provided but not defined: -" + std::string(name));
  }

  // The message line and the usage listing go to the parser's output; the message is the error.
  std::unexpected<Error> failure(const std::string& message) {
    output_.append(message).append("\n").append(launcherUsage);
    return fail(message);
  }

  const std::vector<std::string>& arguments_;
  std::string& output_;
  // Index of the first argument not yet consumed.
  std::size_t next_ = 0;
};

}  // namespace

Result<options> parseOptions(const std::vector<std::string>& arguments, std::string& parserOutput) {
  return Parser(arguments, parserOutput).parse();
}

}  // namespace lumenstack
