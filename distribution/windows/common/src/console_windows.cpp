// Windows: WriteFile on the standard handles, so no C runtime text-mode translation touches the bytes.
#include <windows.h>

#include "lumenstack/console.h"

namespace lumenstack {
namespace {

bool writeAll(DWORD which, std::string_view bytes) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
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
