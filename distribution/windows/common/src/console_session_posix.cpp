// POSIX: a terminal is never the launcher's own window, so there is nothing to hide or hold.
#include <unistd.h>

#include "lumenstack/console_session.h"

namespace lumenstack {

ConsoleFacts currentConsoleFacts() { return {.standardErrorIsConsole = ::isatty(STDERR_FILENO) == 1}; }

void hideOwnConsoleWindow() {}
void holdOwnConsoleAfterFailure() {}

}  // namespace lumenstack
