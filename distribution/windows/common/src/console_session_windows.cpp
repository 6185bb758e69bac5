// Windows: the console facts come from kernel32. The window calls are user32's, which is loaded from
// the system directory only when the launcher is alone on its console, so a start from a command
// prompt or a script does not pay for loading it.
#include <windows.h>

#include <string_view>

#include "lumenstack/console_session.h"

namespace lumenstack {
namespace {

// The class of the window that GetConsoleWindow returns inside a pseudo console (Windows Terminal):
// a stand-in the terminal owns, whatever IsWindowVisible says of it.
constexpr std::wstring_view pseudoConsoleClass = L"PseudoConsoleWindow";
constexpr std::wstring_view holdPrompt = L"\nPress any key to close this window.";

struct WindowCalls {
  decltype(&GetClassNameW) getClassName = nullptr;
  decltype(&IsWindowVisible) isWindowVisible = nullptr;
  decltype(&ShowWindow) showWindow = nullptr;
};

template <typename Procedure>
Procedure findProcedure(HMODULE module, const char* name) {
  return reinterpret_cast<Procedure>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Null when user32 or one of its calls is missing (a Windows edition without a desktop).
const WindowCalls* windowCalls() {
  static const WindowCalls calls = [] {
    WindowCalls found;
    if (HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      found.getClassName = findProcedure<decltype(found.getClassName)>(user32, "GetClassNameW");
      found.isWindowVisible = findProcedure<decltype(found.isWindowVisible)>(user32, "IsWindowVisible");
      found.showWindow = findProcedure<decltype(found.showWindow)>(user32, "ShowWindow");
    }
    return found;
  }();
  if (calls.getClassName == nullptr || calls.isWindowVisible == nullptr || calls.showWindow == nullptr) {
    return nullptr;
  }
  return &calls;
}

// The console window that hideOwnConsoleWindow took out of sight, until it is shown again.
HWND hiddenWindow = nullptr;

bool isModifierKey(WORD key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

// Returns at the first key press (not a lone Shift, Ctrl or Alt) or when the console input fails.
void waitForKey(HANDLE input) {
  DWORD mode = 0;
  const bool haveMode = GetConsoleMode(input, &mode) != 0;
  // Ctrl+C is a key like any other here, not an interrupt that would end the process with another status.
  constexpr DWORD lineModes = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  if (haveMode) SetConsoleMode(input, mode & ~lineModes);
  FlushConsoleInputBuffer(input);  // keys typed while the launcher ran do not count
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read)) break;
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  if (haveMode) SetConsoleMode(input, mode);
}

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

}  // namespace

ConsoleFacts currentConsoleFacts() {
  ConsoleFacts facts;
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  facts.standardErrorIsConsole = error != nullptr && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode);
  DWORD ids[4];
  facts.attachedProcesses = GetConsoleProcessList(ids, 4);  // the whole count, even above the list's size
  if (facts.attachedProcesses != 1) return facts;
  HWND window = GetConsoleWindow();
  const WindowCalls* calls = windowCalls();
  if (window == nullptr || calls == nullptr) return facts;
  wchar_t name[64];
  const int length = calls->getClassName(window, name, 64);
  if (length > 0 && std::wstring_view(name, static_cast<std::size_t>(length)) == pseudoConsoleClass) {
    facts.window = ConsoleWindow::pseudoConsole;
  } else {
    facts.window = calls->isWindowVisible(window) ? ConsoleWindow::shown : ConsoleWindow::hidden;
  }
  return facts;
}

void hideOwnConsoleWindow() {
  if (!processConsolePlan().hideWhileEditorRuns || hiddenWindow != nullptr) return;
  HWND window = GetConsoleWindow();
  const WindowCalls* calls = windowCalls();
  if (window == nullptr || calls == nullptr) return;
  calls->showWindow(window, SW_HIDE);
  if (calls->isWindowVisible(window)) calls->showWindow(window, SW_MINIMIZE);
  hiddenWindow = window;
}

void holdOwnConsoleAfterFailure() {
  if (hiddenWindow != nullptr) {
    if (const WindowCalls* calls = windowCalls()) calls->showWindow(hiddenWindow, SW_RESTORE);
    hiddenWindow = nullptr;
  }
  if (!processConsolePlan().holdAfterFailure) return;
  HANDLE output = openConsole(L"CONOUT$");
  HANDLE input = openConsole(L"CONIN$");
  if (output != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteConsoleW(output, holdPrompt.data(), static_cast<DWORD>(holdPrompt.size()), &written, nullptr);
    waitForKey(input);
  }
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
}

}  // namespace lumenstack
