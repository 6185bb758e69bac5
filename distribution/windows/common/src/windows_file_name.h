// The one place where a path becomes the name a Win32 file call is given.
#pragma once

#include <string>
#include <string_view>

#include "lumenstack/error.h"

namespace lumenstack {

// UTF-16, and an absolute path cleaned and in verbatim form (winpath::verbatim), so that paths of
// MAX_PATH characters or more work. A path holding NUL fails with ERROR_INVALID_NAME's text.
[[nodiscard]] Result<std::wstring> systemPath(const std::string& path, std::string_view operation);

}  // namespace lumenstack
