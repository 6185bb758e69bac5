// Windows: a console control handler for Ctrl+C and Ctrl+Break. The system runs it on a thread of its
// own, an ordinary thread, so cancelling the context (which may kill children) happens right there.
#include <windows.h>

#include <mutex>

#include "lumenstack/interrupt.h"

namespace lumenstack {
namespace {

// The handler has no parameter for its context: one scope at a time holds it here.
std::mutex activeMutex;
CancelContext* activeContext = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  std::lock_guard lock(activeMutex);
  if (activeContext == nullptr) return FALSE;
  activeContext->cancel();
  return TRUE;
}

}  // namespace

struct InterruptScope::State {};

InterruptScope::InterruptScope(CancelContext& context) : state_(std::make_unique<State>()) {
  {
    std::lock_guard lock(activeMutex);
    activeContext = &context;
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

InterruptScope::~InterruptScope() {
  SetConsoleCtrlHandler(onConsoleControl, FALSE);
  // A handler already running finishes before the context is let go.
  std::lock_guard lock(activeMutex);
  activeContext = nullptr;
}

}  // namespace lumenstack
