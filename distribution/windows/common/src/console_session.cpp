/*
 * Hides the console only when this process alone has a shown window, and holds it after failure
 * only if standard error is that console too; the plan is computed once per process.
 */
#include "lumenstack/console_session.h"

namespace lumenstack {

ConsolePlan planConsole(const ConsoleFacts& facts) {
  const bool ownWindow = facts.attachedProcesses == 1 && facts.window == ConsoleWindow::shown;
  return {.hideWhileEditorRuns = ownWindow, .holdAfterFailure = ownWindow && facts.standardErrorIsConsole};
}

const ConsolePlan& processConsolePlan() {
  static const ConsolePlan plan = planConsole(currentConsoleFacts());
  return plan;
}

}  // namespace lumenstack
