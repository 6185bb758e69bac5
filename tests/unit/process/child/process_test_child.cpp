// Modes (the first argument):
//   args ...            one line per further argument: "argv " + hex of its bytes; on Windows also
//                       "shell " + hex for CommandLineToArgvW's split of the same command line
//   env                 one line per environment entry: hex of its bytes
//   cwd                 the current directory
//   interleave N        "out i" on standard output and "err i" on standard error, alternately
//   bulk N              N bytes of 'x' on standard output
//   stdin               reads standard input to its end: "read N bytes"
//   exit N              exits with status N (unsigned decimal)
//   empty-writes        "before", a write of zero bytes, then "after", on standard output
//   creation            how it was created (Windows): its console window and error mode
//   sleep               sleeps a minute
//   relay inherit|null PROGRAM ARGS...  runs PROGRAM with those streams, then "relay: ok" or the error
// "--to FILE" before the mode writes the report to FILE instead of standard output.
#include "process_test_child.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "hex_text.h"
#include "lumenstack/console.h"
#include "lumenstack/environment.h"
#include "lumenstack/process.h"

namespace lumenstack::testing {
namespace {

unsigned long long number(const std::vector<std::string>& arguments, std::size_t at) {
  unsigned long long value = 0;
  if (at < arguments.size()) std::from_chars(arguments[at].data(), arguments[at].data() + arguments[at].size(), value);
  return value;
}

int relay(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) return 64;
  ProcessOptions options;
  options.program = arguments[2];
  options.arguments.assign(arguments.begin() + 3, arguments.end());
  options.streams = arguments[1] == "null" ? ChildStreams::null : ChildStreams::inherit;
  Result<ChildProcess> child = ChildProcess::start(options);
  Status outcome = child ? child->wait() : Status(std::unexpected(child.error()));
  writeStandardOutput(outcome ? std::string("relay: ok\n") : "relay: " + outcome.error().message() + "\n");
  return 0;
}

}  // namespace

int childMain(std::vector<std::string> arguments) {
  std::string reportFile;
  if (arguments.size() >= 2 && arguments[0] == "--to") {
    reportFile = arguments[1];
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  const std::string mode = arguments.empty() ? std::string() : arguments[0];
  std::string out;
  if (mode == "args") {
    for (std::size_t i = 1; i < arguments.size(); ++i) out += "argv " + hexOf(arguments[i]) + "\n";
    const std::vector<std::string> shell = shellSplitArguments();
    for (std::size_t i = 1; i < shell.size(); ++i) out += "shell " + hexOf(shell[i]) + "\n";
  } else if (mode == "env") {
    for (const std::string& entry : environmentEntries()) out += hexOf(entry) + "\n";
  } else if (mode == "cwd") {
    std::error_code error;
    const std::u8string here = std::filesystem::current_path(error).u8string();
    out.assign(here.begin(), here.end());
    out += "\n";
  } else if (mode == "interleave") {
    for (unsigned long long i = 0; i < number(arguments, 1); ++i) {
      writeStandardOutput("out " + std::to_string(i) + "\n");
      writeStandardError("err " + std::to_string(i) + "\n");
    }
  } else if (mode == "bulk") {
    out.assign(number(arguments, 1), 'x');
  } else if (mode == "stdin") {
    std::size_t total = 0;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) total += n;
    out = "read " + std::to_string(total) + " bytes\n";
  } else if (mode == "empty-writes") {
    writeStandardOutput("before\n");
    writeNothing();
    writeStandardOutput("after\n");
  } else if (mode == "creation") {
    out = creationReport();
  } else if (mode == "exit") {
    return static_cast<int>(static_cast<unsigned>(number(arguments, 1)));
  } else if (mode == "sleep") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
  } else if (mode == "relay") {
    return relay(arguments);
  } else {
    writeStandardError("process-test-child: unknown mode\n");
    return 64;
  }
  if (reportFile.empty()) {
    writeStandardOutput(out);
  } else {
    std::ofstream(std::filesystem::path(std::u8string(reportFile.begin(), reportFile.end())), std::ios::binary) << out;
  }
  return 0;
}

}  // namespace lumenstack::testing
