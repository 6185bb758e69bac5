// When the launcher's console window is its own: the values are what kernel32 and user32 report in
// each way of starting a console program.
#include <gtest/gtest.h>

#include "lumenstack/console_session.h"

namespace lumenstack {
namespace {

const char* windowName(ConsoleWindow window) {
  switch (window) {
    case ConsoleWindow::none: return "none";
    case ConsoleWindow::hidden: return "hidden";
    case ConsoleWindow::shown: return "shown";
    case ConsoleWindow::pseudoConsole: return "pseudoConsole";
  }
  return "?";
}

TEST(ConsolePlan, OnlyAClassicWindowOfItsOwnIsHiddenAndHeld) {
  using enum ConsoleWindow;
  struct Case {
    const char* start;
    ConsoleFacts facts;
    ConsolePlan want;
  } cases[] = {
      {"Explorer, Start menu or shortcut, classic console host", {true, 1, shown}, {true, true}},
      {"same, its standard error redirected by the shortcut's target", {false, 1, shown}, {true, false}},
      {"cmd.exe or PowerShell in a classic window", {true, 2, shown}, {false, false}},
      {"a batch file run by cmd.exe from Explorer", {true, 2, shown}, {false, false}},
      {"script with piped streams, console shared", {false, 3, shown}, {false, false}},
      {"Windows Terminal tab or default-terminal hand-off", {true, 1, pseudoConsole}, {false, false}},
      {"Windows Terminal, shell in the tab", {true, 2, pseudoConsole}, {false, false}},
      {"hidden start (SW_HIDE), console of its own", {true, 1, hidden}, {false, false}},
      {"CREATE_NO_WINDOW: console without a window", {true, 1, none}, {false, false}},
      {"DETACHED_PROCESS or a service: no console", {false, 0, none}, {false, false}},
      {"GetConsoleProcessList failed", {true, 0, shown}, {false, false}},
  };
  for (const Case& c : cases) {
    const ConsolePlan got = planConsole(c.facts);
    EXPECT_EQ(got, c.want) << c.start << ": stderr console " << c.facts.standardErrorIsConsole << ", "
                           << c.facts.attachedProcesses << " attached, window " << windowName(c.facts.window)
                           << " => hide " << got.hideWhileEditorRuns << ", hold " << got.holdAfterFailure;
  }
}

// Under the test runner the console, if any, is shared or redirected, so nothing is hidden or held:
// the same holds for the launcher in every automated run.
TEST(ConsolePlan, ATestRunIsNeverHeld) {
  const ConsolePlan plan = processConsolePlan();
  EXPECT_FALSE(plan.holdAfterFailure);
  EXPECT_FALSE(plan.hideWhileEditorRuns);
}

}  // namespace
}  // namespace lumenstack
