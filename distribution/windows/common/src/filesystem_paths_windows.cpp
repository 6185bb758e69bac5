// Windows: the launcher's own path, absolute paths and entry status (the path parts of filesystem.h).
#include <windows.h>

#include <memory>
#include <string>

#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "lumenstack/system_error.h"
#include "lumenstack/text.h"
#include "windows_file_name.h"

namespace lumenstack {

Result<std::string> currentExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::unexpected(lastSystemError("GetModuleFileName"));
    if (n < buffer.size()) return narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);  // truncated: try again with more room
  }
}

Result<std::string> absolutePath(const std::string& path) {
  if (path.find('\0') != std::string::npos) return fail("invalid argument");
  // GetFullPathNameW refuses an empty name; the empty path means the current directory.
  const std::wstring wide = widen(path.empty() ? std::string_view(".") : std::string_view(path));
  std::wstring buffer(100, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return std::unexpected(lastSystemError("GetFullPathName", path));
    if (n < buffer.size()) return winpath::clean(narrow(std::wstring_view(buffer.data(), n)));
    buffer.resize(n);  // n is the size needed, terminator included
  }
}

Result<EntryKind> statusOf(const std::string& path) {
  const Result<std::wstring> name = systemPath(path, "stat");
  if (!name) return std::unexpected(name.error());
  // No FILE_FLAG_OPEN_REPARSE_POINT: the status is that of the link's target.
  const HANDLE file = CreateFileW(name->c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(lastSystemError("stat", path));
  const std::unique_ptr<void, decltype(&CloseHandle)> closer(file, &CloseHandle);
  if (GetFileType(file) != FILE_TYPE_DISK) return EntryKind::other;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::unexpected(lastSystemError("stat", path));
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::directory;
  return EntryKind::regular;
}

}  // namespace lumenstack
