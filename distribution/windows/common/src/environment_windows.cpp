/*
 * Reads variables through the wide Windows calls, widening the name and narrowing each value and
 * entry.
 */
#include <windows.h>

#include "lumenstack/environment.h"
#include "lumenstack/text.h"

namespace lumenstack {

std::optional<std::string> lookupEnvironment(std::string_view name) {
  const std::wstring wideName = widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // Zero means either not set or set but empty; only ERROR_ENVVAR_NOT_FOUND, read after the last
    // error was cleared, counts as absent.
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return narrow(value);
    }
    // Too small: n is the size needed with the NUL, e.g. 301 for a 300-character value, and the
    // retry then returns 300.
    value.resize(n);
  }
}

std::string getEnvironment(std::string_view name) { return lookupEnvironment(name).value_or(std::string()); }

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    const std::wstring_view text(entry);
    entries.push_back(narrow(text));
    entry += text.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

}  // namespace lumenstack
