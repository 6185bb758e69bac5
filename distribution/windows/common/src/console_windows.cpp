// Windows: WriteFile on the standard handles, so no C runtime text-mode translation touches the bytes
// that reach a pipe or a file. A real console shows UTF-16: there the text goes through WriteConsoleW,
// so non-ASCII paths in a message read right whatever the console's code page.
#include <windows.h>

#include <string>

#include "lumenstack/console.h"
#include "lumenstack/system_error.h"
#include "lumenstack/text.h"
#include "lumenstack/windows_rules.h"

namespace lumenstack {
namespace {

// A write that reports success with nothing written leaves no error code of its own.
Error writeError(std::string_view stream) {
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  return lastSystemError("write", stream);
}

Status writeAll(DWORD which, std::string_view bytes, std::string_view stream) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::unexpected(writeError(stream));
  }
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = widen(bytes);
    std::wstring_view rest(text);
    while (!rest.empty()) {
      const auto chunk = static_cast<DWORD>(consoleChunkLength(rest, 0x4000u));
      DWORD written = 0;
      SetLastError(ERROR_SUCCESS);
      if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
        return std::unexpected(writeError(stream));
      }
      rest.remove_prefix(written);
    }
    return {};
  }
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      return std::unexpected(writeError(stream));
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

Status writeStandardOutput(std::string_view bytes) { return writeAll(STD_OUTPUT_HANDLE, bytes, "standard output"); }
Status writeStandardError(std::string_view bytes) { return writeAll(STD_ERROR_HANDLE, bytes, "standard error"); }

}  // namespace lumenstack
