/*
 * Turns a Windows error code into its system message text, narrowed to std::string, with a numeric
 * fallback.
 */
#include <windows.h>

#include "lumenstack/text.h"
#include "process_settings.h"

namespace lumenstack {

std::string windowsErrorText(std::uint32_t code) {
  // The system allocates the buffer itself, which is why it is later released with LocalFree.
  constexpr DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* buffer = nullptr;
  // US English is tried first; if that has no message, language 0 lets the system choose.
  DWORD length = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0) {
    length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  // If neither lookup succeeds, code 5 reads "winapi error #5".
  if (length == 0 || buffer == nullptr) return "winapi error #" + std::to_string(code);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n')) --length;
  std::string text = narrow(std::wstring_view(buffer, length));
  // The buffer is freed only after narrowing, because the view points into it.
  LocalFree(buffer);
  return text;
}

}  // namespace lumenstack
