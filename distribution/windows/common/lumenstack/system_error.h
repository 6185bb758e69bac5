// Operating-system failures as Error values, made once at the platform boundary so that nothing above
// it sees errno or GetLastError().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lumenstack/error.h"

namespace lumenstack {

// The calling thread's last OS error (errno; GetLastError() on Windows), read at once, as
// "<operation> <path>: <system's text>", or "<operation>: <system's text>" without a path:
// lastSystemError("open", "/a/b") => "open /a/b: No such file or directory".
[[nodiscard]] Error lastSystemError(std::string_view operation, std::string_view path = {});

#ifdef _WIN32
// The system's message for an error code, whole: English when the system has it, trailing CR and LF
// removed (the full stop stays), "winapi error #N" when there is none.
[[nodiscard]] std::string windowsErrorText(std::uint32_t code);
#endif

}  // namespace lumenstack
