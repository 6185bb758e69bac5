// Settings of the launcher's own Windows process: its application identity and where it loads
// libraries from. On POSIX both succeed and do nothing.
#pragma once

#include <string_view>

#include "layout.h"
#include "lumenstack/error.h"

namespace lumenstack {

inline constexpr std::string_view packageAppUserModelID = "org.lumenstack.LumenstackKiCad";

[[nodiscard]] Status applyProcessIdentity();
// Only the system directory, the launcher's directory, bin and lib; bin and lib are added in that order.
[[nodiscard]] Status configurePackageDLLSearch(const installLayout& layout);

}  // namespace lumenstack
