// Settings of the launcher's own Windows process: its application identity and where it loads
// libraries from. On POSIX both succeed and do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "layout.h"
#include "lumenstack/error.h"

namespace lumenstack {

inline constexpr std::string_view packageAppUserModelID = "org.lumenstack.LumenstackKiCad";

// shell32's SetCurrentProcessExplicitAppUserModelID with packageAppUserModelID, bound once per process.
// Fails with "set Lumenstack AppUserModelID: HRESULT 0x%08x (%v)".
[[nodiscard]] Status applyProcessIdentity();
// Only the system directory, the launcher's directory, bin and lib; bin and lib are added in that order.
// Fails with the system's text when the default directories cannot be set, and with
// "AddDllDirectory(<dir>): <the system's text>" when a directory is refused; lib is not tried after bin.
[[nodiscard]] Status configurePackageDLLSearch(const installLayout& layout);

// LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32.
inline constexpr std::uint32_t packageDLLSearchFlags = 0xE00;

// The kernel32 calls behind configurePackageDLLSearch, each failing with the system's text for the
// thread's last error; a seam, so tests can see the order of the calls and make one of them fail.
struct dllSearchProcedures {
  std::function<Status(std::uint32_t flags)> setDefaultDllDirectories;
  std::function<Status(const std::string& directory)> addDllDirectory;
};
[[nodiscard]] Status configurePackageDLLSearchWith(const dllSearchProcedures& procedures, const installLayout& layout);

// Success codes are those whose low 32 bits, read as a signed number, are not negative (S_FALSE too).
[[nodiscard]] bool isSuccessHRESULT(std::uint32_t hresult);
// "set Lumenstack AppUserModelID: HRESULT 0x8007000e (<lastErrorText>)".
[[nodiscard]] Error appUserModelIDError(std::uint32_t hresult, std::string_view lastErrorText);

}  // namespace lumenstack
