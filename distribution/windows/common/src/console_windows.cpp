// Windows: WriteFile on the standard handles, so no C runtime text-mode translation touches the bytes
// that reach a pipe or a file. A real console shows UTF-16: there the text goes through WriteConsoleW,
// so non-ASCII paths in a message read right whatever the console's code page.
#include <windows.h>

#include <string>

#include "lumenstack/console.h"
#include "lumenstack/text.h"
#include "lumenstack/windows_rules.h"

namespace lumenstack {
namespace {

bool writeAll(DWORD which, std::string_view bytes) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = widen(bytes);
    std::wstring_view rest(text);
    while (!rest.empty()) {
      const auto chunk = static_cast<DWORD>(consoleChunkLength(rest, 0x4000u));
      DWORD written = 0;
      if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) return false;
      rest.remove_prefix(written);
    }
    return true;
  }
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool writeStandardOutput(std::string_view bytes) { return writeAll(STD_OUTPUT_HANDLE, bytes); }
bool writeStandardError(std::string_view bytes) { return writeAll(STD_ERROR_HANDLE, bytes); }

}  // namespace lumenstack
