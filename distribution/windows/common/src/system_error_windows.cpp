/*
 * Turns Windows error codes into text and builds errors from GetLastError, shaped as operation,
 * optional path, colon, then the message with trailing line breaks, spaces and full stops removed.
 */
#include <windows.h>

#include <string>

#include "lumenstack/system_error.h"
#include "lumenstack/text.h"

namespace lumenstack {

std::string windowsErrorText(std::uint32_t code) {
  constexpr DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // When no US English message exists for the code, the system's default language is tried.
  if (length == 0) {
    length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  // With no message at all the code is shown as a number, e.g. 12345 gives winapi error #12345.
  if (length == 0 || buffer == nullptr) return "winapi error #" + std::to_string(code);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n')) --length;
  std::string text = narrow(std::wstring_view(buffer, length));
  LocalFree(buffer);
  return text;
}

Error lastSystemError(std::string_view operation, std::string_view path) {
  // Read first, so that the calls building the message cannot overwrite the code.
  const DWORD code = GetLastError();
  std::string message = windowsErrorText(code);
  // After a colon the message reads as a phrase: no final full stop.
  while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
  std::string text(operation);
  if (!path.empty()) text.append(" ").append(path);
  text.append(": ").append(message);
  return Error(std::move(text));
}

}  // namespace lumenstack
