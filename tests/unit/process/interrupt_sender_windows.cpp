// A test under CTest (and Wine) has no console of its own to send CTRL_C_EVENT to: the first call
// gives the process a fresh console, which the C runtime's already open streams do not notice.
#include <windows.h>

#include "interrupt_sender.h"

namespace lumenstack::testing {

bool sendConsoleInterrupt() {
  static const bool hasConsole = [] {
    FreeConsole();
    return AllocConsole() != 0;
  }();
  return hasConsole && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
}

}  // namespace lumenstack::testing
