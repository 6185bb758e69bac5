// Child processes through the helper child, which reports what it received.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "hex_text.h"
#include "host_support.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/process.h"

namespace lumenstack {
namespace {

using namespace std::chrono_literals;
using testing::hexOf;
using testing::hostPath;
using testing::onWindows;

const std::string childProgram = hostPath(PROCESS_TEST_CHILD);
const std::string scratch = hostPath(PROCESS_TEST_SCRATCH);

std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string inScratch(const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories(fsPath(scratch), ignored);
  return scratch + (onWindows ? "\\" : "/") + name;
}

std::string readFile(const std::string& path) { return readWholeFile(path).value_or(std::string("<unreadable>")); }

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string errorText(const Status& status) { return status ? std::string("<success>") : status.error().message(); }

CapturedRun runChild(const std::vector<std::string>& arguments) { return runCapturingOutput(childProgram, arguments); }

// Starts the helper with a report file and waits; the report's content, or the failure.
Result<std::string> reportOf(ProcessOptions options, const std::string& reportName) {
  const std::string report = inScratch(reportName);
  std::error_code ignored;
  std::filesystem::remove(fsPath(report), ignored);
  options.program = childProgram;
  options.arguments.insert(options.arguments.begin(), {"--to", report});
  Result<ChildProcess> child = ChildProcess::start(options);
  if (!child) return std::unexpected(child.error());
  if (Status ended = child->wait(); !ended) return std::unexpected(ended.error());
  return readFile(report);
}

// The text a child ended by kill() leaves: TerminateProcess gives exit code 1.
const std::string killedText = onWindows ? "exit status 1" : "signal: killed";

// Every argument survives the trip through our quoting and the child's own splitting (the C runtime's
// and, on Windows, CommandLineToArgvW's), built from the fragments that need escaping.
TEST(ChildProcess, ArgumentsRoundTripThroughTheChildsSplitting) {
  const std::vector<std::string> fragments = {
      "", " ", "\t", "\"", "\\", "\\\\", "\\\\\\", "\\\"", "a", "x y", "Verstärker", "\"\"", "\n", "-", "'"};
  std::vector<std::string> arguments;
  for (const std::string& first : fragments) {
    for (const std::string& second : fragments) arguments.push_back(first + second);
  }
  arguments.push_back("Verstärker \\\"Ω\\\" \\");

  std::vector<std::string> sent = {"args"};
  sent.insert(sent.end(), arguments.begin(), arguments.end());
  const CapturedRun run = runChild(sent);
  ASSERT_TRUE(run.exit) << errorText(run.exit);

  std::vector<std::string> gotArgv;
  std::vector<std::string> gotShell;
  for (const std::string& line : linesOf(run.output)) (line.starts_with("argv") ? gotArgv : gotShell).push_back(line);
  ASSERT_EQ(gotArgv.size(), arguments.size()) << run.output;
  ASSERT_EQ(gotShell.size(), onWindows ? arguments.size() : 0) << run.output;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    EXPECT_EQ(gotArgv[i], "argv " + hexOf(arguments[i])) << "C runtime, argument " << i << ": [" << arguments[i] << "]";
    if (onWindows) {
      EXPECT_EQ(gotShell[i], "shell " + hexOf(arguments[i])) << "CommandLineToArgvW, argument " << i << ": ["
                                                          << arguments[i] << "]";
    }
  }
}

// Wine appends variables of its own (WINE..., SystemDrive, SystemRoot) to every child's block; Windows
// and POSIX add nothing.
bool addedByWine(const std::string& hexEntry) {
  return onWindows && (hexEntry.starts_with(hexOf("WINE")) || hexEntry.starts_with(hexOf("SystemDrive=")) ||
                       hexEntry.starts_with(hexOf("SystemRoot=")));
}

// POSIX passes the list in its own order. Windows requires the block sorted by name without regard to
// case (entries of equal names in their list order); Wine hands the child the block as it was built.
TEST(ChildProcess, EnvironmentListArrivesWithRepeatsAndOnWindowsSorted) {
  struct Case {
    std::string name;
    std::vector<std::string> entries;
    std::vector<std::string> windowsOrder;
  };
  const std::vector<Case> cases = {
      {"repeats kept",
       {"ZETA=last", "ALPHA=first", "zeta=again", "PATH=/nowhere", "ALPHA=second"},
       {"ALPHA=first", "ALPHA=second", "PATH=/nowhere", "ZETA=last", "zeta=again"}},
      {"empty values and non-ASCII",
       {"EMPTY=", "VERSTÄRKER=Ω ohm", "SPACES= a b "},
       {"EMPTY=", "SPACES= a b ", "VERSTÄRKER=Ω ohm"}},
      {"empty list", {}, {}},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.arguments = {"env"};
    options.environment = c.entries;
    const Result<std::string> report = reportOf(options, "env.txt");
    ASSERT_TRUE(report) << c.name << ": " << report.error().message();
    std::vector<std::string> got = linesOf(*report);
    while (!got.empty() && addedByWine(got.back())) got.pop_back();
    std::vector<std::string> want;
    for (const std::string& entry : onWindows ? c.windowsOrder : c.entries) want.push_back(hexOf(entry));
    EXPECT_EQ(got, want) << c.name;
  }
}

// A NUL would cut the entry short on POSIX and start a second entry in a Windows block; the start is
// refused before any child runs, naming the variable.
TEST(ChildProcess, EnvironmentEntryWithANulIsRefusedNamingTheVariable) {
  using namespace std::string_literals;
  const struct {
    std::vector<std::string> entries;
    std::string want;
  } cases[] = {
      {{"A=1", "LUMENSTACK_NATIVE_HOST_SERVICE_TCP=tcp://127.0.0.1:5000\0INJECTED=1"s},
       R"(environment variable "LUMENSTACK_NATIVE_HOST_SERVICE_TCP" contains NUL)"},
      {{"TRAILING=x\0"s}, R"(environment variable "TRAILING" contains NUL)"},
      {{"NA\0ME=x"s, "LATER=\0"s}, R"(environment variable "NA\x00ME" contains NUL)"},
      {{"\0"s}, R"(environment variable "\x00" contains NUL)"},
  };
  for (const auto& c : cases) {
    const std::string report = inScratch("nul-env.txt");
    std::error_code ignored;
    std::filesystem::remove(fsPath(report), ignored);
    ProcessOptions options{childProgram, {"--to", report, "env"}, {}, c.entries, ChildStreams::null};
    const Result<ChildProcess> child = ChildProcess::start(options);
    ASSERT_FALSE(child) << c.want;
    EXPECT_EQ(child.error().message(), c.want);
    EXPECT_FALSE(std::filesystem::exists(fsPath(report))) << "the child ran: " << c.want;
  }
}

TEST(ChildProcess, StartsInTheGivenWorkingDirectory) {
  const std::string directory = inScratch("work dir Verstärker");
  std::error_code ignored;
  std::filesystem::create_directories(fsPath(directory), ignored);
  ProcessOptions options;
  options.arguments = {"cwd"};
  options.workingDirectory = directory;
  const Result<std::string> report = reportOf(options, "cwd.txt");
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(*report, directory + "\n");
}

// The reason is the system's own text: Windows and Wine word some of theirs differently.
TEST(ChildProcess, StartFailuresNameTheProgramOrDirectory) {
  const std::string missingProgram = inScratch("no-such-program.exe");
  const std::string missingDirectory = inScratch("no-such-directory");
  struct Case {
    std::string name;
    ProcessOptions options;
    std::vector<std::string> wantAnyOf;
  };
  const std::string programPrefix = "fork/exec " + missingProgram + ": ";
  const std::string directoryPrefix = "fork/exec " + childProgram + ": ";
  const Case cases[] = {
      {"missing program",
       {missingProgram, {}, {}, std::nullopt, ChildStreams::null},
       onWindows ? std::vector{programPrefix + "The system cannot find the file specified", programPrefix + "File not found"}
                 : std::vector{programPrefix + "No such file or directory"}},
      {"missing working directory",
       {childProgram, {"exit", "0"}, missingDirectory, std::nullopt, ChildStreams::null},
       onWindows ? std::vector{directoryPrefix + "The directory name is invalid", directoryPrefix + "Directory name invalid"}
                 : std::vector{"chdir " + missingDirectory + ": No such file or directory"}},
  };
  for (const Case& c : cases) {
    const Result<ChildProcess> child = ChildProcess::start(c.options);
    ASSERT_FALSE(child) << c.name;
    EXPECT_TRUE(std::ranges::count(c.wantAnyOf, child.error().message()) == 1)
        << c.name << ": got " << child.error().message() << ", want " << c.wantAnyOf.front();
  }
  const CapturedRun run = runCapturingOutput(missingProgram, {});
  EXPECT_TRUE(std::ranges::count(cases[0].wantAnyOf, errorText(run.exit)) == 1)
      << "captured run: got " << errorText(run.exit) << ", want " << cases[0].wantAnyOf.front();
}

TEST(RunCapturingOutput, InterleavedWritesKeepTheirOrderInOneBuffer) {
  const CapturedRun run = runChild({"interleave", "200"});
  ASSERT_TRUE(run.exit) << errorText(run.exit);
  std::string want;
  for (int i = 0; i < 200; ++i) want += "out " + std::to_string(i) + "\nerr " + std::to_string(i) + "\n";
  EXPECT_EQ(run.output, want);
}

// On Windows a writer's zero-byte WriteFile gives the reader a successful read of no bytes, which is not
// the end of the output.
TEST(RunCapturingOutput, AWriteOfNothingDoesNotEndTheOutput) {
  const CapturedRun run = runChild({"empty-writes"});
  EXPECT_TRUE(run.exit) << errorText(run.exit);
  EXPECT_EQ(run.output, "before\nafter\n");
}

TEST(RunCapturingOutput, ReadsMoreThanAPipeHoldsAndGivesAnEmptyInput) {
  const CapturedRun bulk = runChild({"bulk", "3000000"});
  ASSERT_TRUE(bulk.exit) << errorText(bulk.exit);
  EXPECT_EQ(bulk.output.size(), 3000000u);
  EXPECT_EQ(bulk.output.find_first_not_of('x'), std::string::npos);

  const CapturedRun input = runChild({"stdin"});
  EXPECT_TRUE(input.exit) << errorText(input.exit);
  EXPECT_EQ(input.output, "read 0 bytes\n");
}

TEST(ChildProcess, NonZeroExitIsExitStatusInDecimal) {
  struct Case {
    std::string code;
    std::string want;
  };
  std::vector<Case> cases = {{"0", "<success>"}, {"1", "exit status 1"}, {"3", "exit status 3"}, {"255", "exit status 255"}};
  // Only Windows has exit codes beyond a byte; they read as unsigned.
  if (onWindows) cases.push_back({"3221225477", "exit status 3221225477"});
  for (const Case& c : cases) {
    const CapturedRun captured = runChild({"exit", c.code});
    EXPECT_EQ(errorText(captured.exit), c.want) << "captured run, exit " << c.code;
    Result<ChildProcess> child = ChildProcess::start({childProgram, {"exit", c.code}, {}, std::nullopt, ChildStreams::null});
    ASSERT_TRUE(child) << child.error().message();
    EXPECT_EQ(errorText(child->wait()), c.want) << "started child, exit " << c.code;
    EXPECT_EQ(errorText(child->wait()), c.want) << "second wait, exit " << c.code;
  }
}

// The launch's case: one thread waits for the editor while another kills it.
TEST(ChildProcess, KillFromAnotherThreadEndsAWaitAndIsHarmlessAfterTheEnd) {
  Result<ChildProcess> child = ChildProcess::start({childProgram, {"sleep"}, {}, std::nullopt, ChildStreams::null});
  ASSERT_TRUE(child) << child.error().message();
  EXPECT_GT(child->id(), 0);
  const auto started = std::chrono::steady_clock::now();
  std::thread killer([&] {
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(child->kill());
  });
  const Status waited = child->wait();
  killer.join();
  EXPECT_EQ(errorText(waited), killedText);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_TRUE(child->kill()) << "kill after the end";
  EXPECT_EQ(errorText(child->wait()), killedText);
}

TEST(ChildProcess, StartUnderACancelledContextFailsWithContextCanceled) {
  CancelContext context;
  context.cancel();
  const Result<ChildProcess> child =
      ChildProcess::start({childProgram, {"exit", "0"}, {}, std::nullopt, ChildStreams::null}, &context);
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error().message(), "context canceled");
  const CapturedRun run = runCapturingOutput(childProgram, {"exit", "0"}, &context);
  EXPECT_EQ(errorText(run.exit), "context canceled");
}

TEST(ChildProcess, CancellingTheContextKillsTheChild) {
  CancelContext context;
  Result<ChildProcess> child =
      ChildProcess::start({childProgram, {"sleep"}, {}, std::nullopt, ChildStreams::null}, &context);
  ASSERT_TRUE(child) << child.error().message();
  const auto started = std::chrono::steady_clock::now();
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    context.cancel();
  });
  const Status waited = child->wait();
  canceller.join();
  EXPECT_EQ(errorText(waited), killedText);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

// A child that is gone must not be reached by a later cancellation (a sanitizer build sees any use).
TEST(ChildProcess, DestroyedChildIsNoLongerBoundToTheContext) {
  CancelContext context;
  {
    Result<ChildProcess> child =
        ChildProcess::start({childProgram, {"exit", "0"}, {}, std::nullopt, ChildStreams::null}, &context);
    ASSERT_TRUE(child) << child.error().message();
    ChildProcess moved = std::move(*child);
    EXPECT_TRUE(moved.wait());
  }
  context.cancel();
  EXPECT_TRUE(context.isCancelled());
}

// The helper relays: it starts the helper again with the chosen streams and reports how that ended.
TEST(ChildProcess, InheritedStreamsReachTheLaunchersOwnAndNullStreamsGoNowhere) {
  struct Case {
    std::string streams;
    std::string want;
  };
  const Case cases[] = {
      {"inherit", "out 0\nerr 0\nout 1\nerr 1\nrelay: ok\n"},
      {"null", "relay: ok\n"},
  };
  for (const Case& c : cases) {
    const CapturedRun run = runChild({"relay", c.streams, childProgram, "interleave", "2"});
    EXPECT_TRUE(run.exit) << errorText(run.exit);
    EXPECT_EQ(run.output, c.want) << c.streams;
  }
  // A null input is at its end at once; an inherited one here is the captured run's own empty input.
  EXPECT_EQ(runChild({"relay", "null", childProgram, "--to", inScratch("stdin.txt"), "stdin"}).output, "relay: ok\n");
  EXPECT_EQ(readFile(inScratch("stdin.txt")), "read 0 bytes\n");
}

}  // namespace
}  // namespace lumenstack
