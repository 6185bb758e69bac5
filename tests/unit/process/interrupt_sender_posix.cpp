/*
 * Sends SIGINT to the whole test process by calling kill on its own pid.
 */
#include <csignal>
#include <unistd.h>

#include "interrupt_sender.h"

namespace lumenstack::testing {

bool sendConsoleInterrupt() { return kill(getpid(), SIGINT) == 0; }

}  // namespace lumenstack::testing
