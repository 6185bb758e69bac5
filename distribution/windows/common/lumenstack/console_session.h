// The console window that Explorer, the Start menu or a shortcut gives a console program of its own:
// after a failure it waits for a key so the two startup-error lines can be read, and while the editor
// runs it stays out of sight. A console that anyone else shares (a command prompt, a script) is left
// as it is.
#pragma once

namespace lumenstack {

enum class ConsoleWindow {
  none,           // no console, or a console without a window (detached, hidden or service start)
  hidden,         // a classic console host window that is not shown
  shown,          // a classic console host window on screen
  pseudoConsole,  // the stand-in window of a pseudo console: Windows Terminal (or another terminal)
                  // draws the text, keeps a failed tab open by itself, and owns the real window
};

// What the OS says about this process's console, sampled before any child shares it.
struct ConsoleFacts {
  bool standardErrorIsConsole = false;
  // Processes attached to the console, this one included (GetConsoleProcessList); 0 without a console.
  unsigned attachedProcesses = 0;
  // Only looked at when this process is alone on its console; none otherwise.
  ConsoleWindow window = ConsoleWindow::none;
};

struct ConsolePlan {
  bool hideWhileEditorRuns = false;
  bool holdAfterFailure = false;
  bool operator==(const ConsolePlan&) const = default;
};

// The console is the launcher's own when it is the only process on it and a classic console window
// shows it: the window then closes the moment the launcher ends. Only such a window is hidden while
// the editor runs, and only when standard error is that console does a failure wait for a key.
[[nodiscard]] ConsolePlan planConsole(const ConsoleFacts& facts);

// The facts of this process's console now. The POSIX twin has no console window.
[[nodiscard]] ConsoleFacts currentConsoleFacts();

// The process's console plan, made from the facts at its first call: call it at start, before any
// child is started, since children share the console.
const ConsolePlan& processConsolePlan();
// Hides the console window when the plan says so (minimises it where hiding does not take).
void hideOwnConsoleWindow();
// Shows a window hidden above again; then, when the plan says so, writes a short prompt to the console
// (never to a redirected stream) and waits until a key is pressed or the window is closed.
void holdOwnConsoleAfterFailure();

}  // namespace lumenstack
