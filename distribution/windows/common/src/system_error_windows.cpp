#include <windows.h>

#include <string>

#include "lumenstack/system_error.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

// The system's message for a code, without the trailing full stop and line break it comes with.
std::string messageOf(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = narrow(std::wstring_view(buffer, length));
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text;
}

}  // namespace

Error lastSystemError(std::string_view operation, std::string_view path) {
  const DWORD code = GetLastError();
  std::string text(operation);
  if (!path.empty()) text.append(" ").append(path);
  text.append(": ").append(messageOf(code));
  return Error(std::move(text));
}

}  // namespace lumenstack
