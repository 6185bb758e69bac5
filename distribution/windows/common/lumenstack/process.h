// Child processes: started by absolute program path with an argument vector, a working directory, an
// environment list (passed in its own order) and chosen standard streams. Windows: CreateProcessW with
// the program as the application name, a command line quoted by the CommandLineToArgvW rules, a
// Unicode environment block, and only the chosen handles inherited. POSIX: posix_spawn.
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
  // under an already cancelled context fails with "context canceled".
  [[nodiscard]] static Result<ChildProcess> start(const ProcessOptions& options, CancelContext* context = nullptr);

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ~ChildProcess();  // forgets the child (does not kill it); releases the context binding

  [[nodiscard]] std::int64_t id() const;
  // Waits for the end. A non-zero exit gives "exit status N" (N in decimal). Safe to call from another
  // thread while kill() is called.
  [[nodiscard]] Status wait();
  // Forceful termination, no grace period. Killing a child that has ended is harmless.
  Status kill();

 private:
  struct State;
  explicit ChildProcess(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// Runs a program to its end with the launcher's environment and directory, an empty standard input and
// standard output and error captured together into one buffer in the order written.
struct CapturedRun {
  std::string output;
  Status exit;  // the start failure or "exit status N"
};
[[nodiscard]] CapturedRun runCapturingOutput(const std::string& program, const std::vector<std::string>& arguments);

// The launcher's own process id.
[[nodiscard]] std::int64_t currentProcessId();

// Windows command-line quoting for one argument, by the rules CommandLineToArgvW and the C runtime
// use to split: `a b` => `"a b"`, `a"b` => `a\"b`, `a\` unchanged, `"a\"` for `a\` with a blank, "" => `""`.
[[nodiscard]] std::string quoteWindowsArgument(std::string_view argument);
// The program path followed by each argument quoted, separated by single blanks.
[[nodiscard]] std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace lumenstack
