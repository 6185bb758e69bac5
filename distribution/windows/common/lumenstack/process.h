// Child processes: started by absolute program path with an argument vector, a working directory, an
// environment list (never de-duplicated; sorted only in the Windows block) and chosen standard
// streams. Windows: CreateProcessW with the program as the application name, a command line quoted by
// the CommandLineToArgvW rules, a Unicode environment block, and only the chosen handles inherited.
// POSIX: fork and exec, with the child's signal mask and dispositions reset to the defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumenstack/cancellation.h"
#include "lumenstack/error.h"

namespace lumenstack {

enum class ChildStreams {
  inherit,  // the launcher's own standard input, output and error
  null,     // the null device for all three
};

struct ProcessOptions {
  std::string program;                                  // absolute path
  std::vector<std::string> arguments;                   // after the program name
  std::string workingDirectory;                         // empty: the launcher's own
  std::optional<std::vector<std::string>> environment;  // "NAME=value" entries; nullopt: inherit
  ChildStreams streams = ChildStreams::inherit;
};

class ChildProcess {
 public:
  // Starts the child. With a context, the child is killed when the context is cancelled, and a start
  // under an already cancelled context fails with "context canceled". An environment entry holding a
  // NUL is refused before anything starts: environment variable "<name>" contains NUL. A program that
  // cannot be started gives "fork/exec <program>: <the system's reason>".
  [[nodiscard]] static Result<ChildProcess> start(const ProcessOptions& options, CancelContext* context = nullptr);

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ~ChildProcess();  // forgets the child (does not kill it); releases the context binding

  [[nodiscard]] std::int64_t id() const;
  // Waits for the end. A non-zero exit gives "exit status N" (N in decimal; unsigned on Windows); a
  // POSIX child ended by a signal gives "signal: <name>", e.g. "signal: killed". Safe to call from
  // another thread while kill() is called, and again after the end (same result).
  [[nodiscard]] Status wait();
  // Forceful termination, no grace period. Killing a child that has ended is harmless and succeeds.
  Status kill();

 private:
  struct State;
  explicit ChildProcess(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// Runs a program to its end with the launcher's environment, in the given working directory (empty: the
// launcher's own), with an empty standard input and standard output and error captured together into
// one buffer in the order written (one pipe serves both). With a context, the run is bound to it as
// ChildProcess::start binds a child.
struct CapturedRun {
  std::string output;
  Status exit;  // the start failure, "exit status N", or success
};
[[nodiscard]] CapturedRun runCapturingOutput(const std::string& program, const std::vector<std::string>& arguments,
                                             CancelContext* context = nullptr,
                                             const std::string& workingDirectory = {});

// The launcher's own process id.
[[nodiscard]] std::int64_t currentProcessId();

// Windows command-line quoting of one argument, so that CommandLineToArgvW and the C runtime split it
// back unchanged: `a` => `a`; `a b` => `"a b"`; `a"b` => `a\"b` (quoted only when it also holds a
// blank); `a\b` => `a\b`; `a b\` => `"a b\\"`; `` => `""`. Blanks are space, tab, LF and VT.
[[nodiscard]] std::string quoteWindowsArgument(std::string_view argument);
// The program path (quoted as a whole when it holds a blank or is empty: the first element is split
// without backslash escapes, and a path holds no '"'), then each argument quoted, separated by blanks.
[[nodiscard]] std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);
// The environment block of CreateProcessW before widening: the entries sorted by name as Windows
// requires (UTF-16 units in simple upper case, compared as numbers; entries whose names are equal keep
// their order), every entry followed by NUL, then one more NUL; an empty list is two NULs, since the
// block must still be terminated as a block. Only this block is sorted: the list keeps its own order.
[[nodiscard]] std::string windowsEnvironmentBlock(const std::vector<std::string>& entries);

}  // namespace lumenstack
